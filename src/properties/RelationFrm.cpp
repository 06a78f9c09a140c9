/*
 * Maintains a project's relation types in a modal dialog with one sorted list. exec() fills the
 * list through FormShow, and each entry carries a pointer to its relation, or null while it is
 * new. Additions and renames stay in the list until BTN_OkClick writes them, whereas
 * BTN_DeleteClick removes a stored relation from the project at once. The handlers that work on
 * the list call FinishEditing first, because committing an open edit can re-sort the rows.
 */
#include "properties/RelationFrm.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/Errors.h"
#include "model/ProjectEdits.h"
#include "model/RelationItem.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Help.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int RelationRole = Qt::UserRole;

/** An entry of the list: sorted by caption, without regard to case, as the link dialogs list them.
 */
class TRelationEntry : public QTableWidgetItem
{
public:
    explicit TRelationEntry(const QString &caption)
        : QTableWidgetItem(caption)
    { }
    // The table's sort calls this: "apple" comes before "Zoom", although 'Z' (90) is less than 'a'
    // (97) by character code.
    bool operator<(const QTableWidgetItem &other) const override
    {
        return QString::compare(text(), other.text(), Qt::CaseInsensitive) < 0;
    }
};

/** The list, able to take an open in-place edit into its entry when a button is pressed. */
class TRelationList : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    // The text is committed before the editor closes, since closing alone would drop it. NoHint
    // keeps the view from going on to edit another entry.
    void FinishEditing()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

/** Marks the entry under the mouse, as a hot-tracking list does. */
class THotTrackDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The tint is laid down before the base class paints, so the text stays on top. An alpha
        // of 48 out of 255 gives about 19% of the highlight colour; a selected entry has its full
        // highlight already.
        if ((option.state & QStyle::State_MouseOver) && !(option.state & QStyle::State_Selected)) {
            QColor hot = option.palette.color(QPalette::Highlight);
            hot.setAlpha(48);
            painter->fillRect(option.rect, hot);
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

const QString TRelationForm::HelpPage = QStringLiteral("html/createrelationtype.htm");
const char *const TRelationForm::NoProjectError = "TRelationForm: Member not initialized...";

TRelationForm::TRelationForm(QWidget *parent)
    : QDialog(parent)
    , LV_Relations(new TRelationList(0, 1, this))
    , BTN_Add(new QPushButton(QStringLiteral("&Add"), this))
    , BTN_Delete(new QPushButton(QStringLiteral("&Delete"), this))
    , BTN_Ok(new QPushButton(QStringLiteral("&Ok"), this))
    , BTN_Help(new QPushButton(QStringLiteral("&Help"), this))
{
    setObjectName(QStringLiteral("RelationForm"));
    setWindowTitle(QStringLiteral("Relation Type Maintenance"));
    setFixedSize(340, 189);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("helpPage", HelpPage);

    LV_Relations->setObjectName(QStringLiteral("LV_Relations"));
    LV_Relations->setGeometry(0, 0, 340, 152);
    LV_Relations->setHorizontalHeaderLabels({ QStringLiteral("Relation type") });
    // A click on the header would otherwise turn the sort order round, as sorting is enabled
    // below.
    LV_Relations->horizontalHeader()->setSectionsClickable(false);
    LV_Relations->horizontalHeader()->setHighlightSections(false);
    LV_Relations->setColumnWidth(0, 335);
    LV_Relations->verticalHeader()->hide();
    // Rows as tight as a list's, so that the dialog's small list shows several entries.
    LV_Relations->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    LV_Relations->setShowGrid(true);
    LV_Relations->setWordWrap(false);
    LV_Relations->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_Relations->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV_Relations->setEditTriggers(QAbstractItemView::DoubleClicked
        | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    LV_Relations->setMouseTracking(true);
    LV_Relations->viewport()->setAttribute(Qt::WA_Hover);
    // The view does not take ownership of a delegate, so the list is made its parent to free it.
    LV_Relations->setItemDelegate(new THotTrackDelegate(LV_Relations));
    LV_Relations->setItemPrototype(new TRelationEntry(QString()));
    // The list keeps itself in order, also while a caption is edited in place.
    LV_Relations->setSortingEnabled(true);
    LV_Relations->sortItems(0, Qt::AscendingOrder);
    LV_Relations->horizontalHeader()->setSortIndicatorShown(false);
    connect(LV_Relations, &QTableWidget::itemChanged, this, &TRelationForm::EntryEdited);

    // The positions rely on the fixed width of 340: Add spans 5 to 80 and Delete starts at 85,
    // while Help ends at 260 + 75 = 335, 5 short of the edge.
    const struct
    {
        QPushButton *button;
        const char *name;
        int left;
        void (TRelationForm::*click)();
    } buttons[] = {
        { BTN_Add, "BTN_Add", 5, &TRelationForm::BTN_AddClick },
        { BTN_Delete, "BTN_Delete", 85, &TRelationForm::BTN_DeleteClick },
        { BTN_Ok, "BTN_Ok", 180, &TRelationForm::BTN_OkClick },
        { BTN_Help, "BTN_Help", 260, &TRelationForm::BTN_HelpClick },
    };
    for (const auto &b : buttons) {
        b.button->setObjectName(QLatin1String(b.name));
        b.button->setGeometry(b.left, 158, 75, 25);
        // Return in the list presses no button: a dialog would otherwise make "&Add" its default.
        b.button->setAutoDefault(false);
        b.button->setDefault(false);
        connect(b.button, &QPushButton::clicked, this, b.click);
    }
}

int TRelationForm::exec()
{
    FormShow();
    // Centres the dialog on the usable part of its screen. For an area of 1920 by 1040 at 0,0 the
    // two centres are (959, 519) and (169, 94), so the dialog goes to (790, 425).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    return QDialog::exec();
}

void TRelationForm::FormShow()
{
    if (!m_project)
        throw EInternalError(NoProjectError);
    // Entries that were pending or renamed at the last showing are gone.
    m_filling = true;
    LV_Relations->setSortingEnabled(false);
    LV_Relations->setRowCount(0);
    const TRelationPool &pool = m_project->Relations();
    for (int32_t i = 0; i < pool.AllCount(); ++i) {
        TRelationItem *relation = pool.AllItem(i);
        AddEntry(CodePage::toQString(relation->Caption()), relation);
    }
    Sort();
    m_filling = false;
}

// A null relation marks an entry that Ok has yet to create. Sorting is off during the insert,
// because setItem could otherwise move the entry away from the row just made. FormShow has sorting
// off already, so its entries are sorted once, after the last.
void TRelationForm::AddEntry(const QString &caption, TRelationItem *relation)
{
    const bool sorting = LV_Relations->isSortingEnabled();
    LV_Relations->setSortingEnabled(false);
    auto *entry = new TRelationEntry(caption);
    entry->setData(RelationRole, QVariant::fromValue(static_cast<void *>(relation)));
    const int row = LV_Relations->rowCount();
    LV_Relations->insertRow(row);
    LV_Relations->setItem(row, 0, entry);
    if (sorting)
        Sort();
}

void TRelationForm::Sort()
{
    // Enabling sorting makes Qt show the header's sort arrow, so the arrow is hidden last.
    LV_Relations->setSortingEnabled(true);
    LV_Relations->sortItems(0, Qt::AscendingOrder);
    LV_Relations->horizontalHeader()->setSortIndicatorShown(false);
}

// Null means that the row has no entry or that its entry is not stored yet; BTN_DeleteClick rules
// out the first before it asks.
TRelationItem *TRelationForm::EntryRelation(int row) const
{
    const QTableWidgetItem *entry = LV_Relations->item(row, 0);
    return entry ? static_cast<TRelationItem *>(entry->data(RelationRole).value<void *>())
                 : nullptr;
}

QString TRelationForm::EntryCaption(int row) const
{
    const QTableWidgetItem *entry = LV_Relations->item(row, 0);
    return entry ? entry->text() : QString();
}

int TRelationForm::EntryCount() const
{
    return LV_Relations->rowCount();
}

void TRelationForm::FinishEditing()
{
    // The cast holds because the constructor makes LV_Relations a TRelationList.
    static_cast<TRelationList *>(LV_Relations)->FinishEditing();
}

void TRelationForm::EntryEdited(QTableWidgetItem *entry)
{
    if (m_filling)
        return;
    // The caption as it will be stored: a character outside the code page shows as "?" now.
    const QString stored = CodePage::toQString(CodePage::fromQString(entry->text()));
    // setText() raises itemChanged and so enters here again; the second pass finds the text
    // already converted and ends.
    if (stored != entry->text())
        entry->setText(stored);
}

void TRelationForm::ShowMessage(const QString &text)
{
    DialogService::instance().message(
        this, DialogService::Icon::None, DialogService::Buttons::Ok, text);
}

void TRelationForm::BTN_AddClick()
{
    FinishEditing();
    const std::optional<QString> name
        = DialogService::instance().inputQuery(this, QStringLiteral("Create new relation"),
            QStringLiteral("Relation type "), QStringLiteral("New Relation"));
    if (!name)
        return;
    // Converted as EntryEdited does, so the list shows the name as it will be stored.
    AddEntry(CodePage::toQString(CodePage::fromQString(*name)), nullptr);
}

// Handles each selected entry by its state: a new one goes after a question, a stored one still in
// use stays with a message, and a stored one without links goes from project and list unasked.
void TRelationForm::BTN_DeleteClick()
{
    FinishEditing();
    if (LV_Relations->selectedItems().isEmpty()) {
        ShowMessage(QStringLiteral("No relation selected !"));
        return;
    }
    // From the last to the first, so that the rows still to come keep their places.
    for (int row = LV_Relations->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem *entry = LV_Relations->item(row, 0);
        if (!entry || !entry->isSelected())
            continue;
        TRelationItem *relation = EntryRelation(row);
        if (!relation) {
            if (DialogService::confirm(
                    this, DialogService::Buttons::YesNo, QStringLiteral("Delete relation type ?"))
                == DialogService::Answer::Yes)
                LV_Relations->removeRow(row);
        } else if (relation->LinkCount() > 0) {
            // Uses the stored caption, not the list's: an entry renamed from "uses" to "cites" but
            // not yet confirmed with Ok is reported as "uses".
            ShowMessage(QStringLiteral("Relation \"%1\" is still used by %2 link(s)")
                            .arg(CodePage::toQString(relation->Caption()))
                            .arg(relation->LinkCount()));
        } else {
            m_project->Edits().Delete(relation);
            LV_Relations->removeRow(row);
        }
    }
}

// Checks all captions before writing any, so a duplicate leaves the dialog open with no rename or
// addition made. Captions are compared as code page bytes, case included: "Uses" and "uses" pass
// together, "uses" twice does not.
void TRelationForm::BTN_OkClick()
{
    FinishEditing();
    const int n = LV_Relations->rowCount();
    std::vector<std::string> captions;
    captions.reserve(static_cast<size_t>(n));
    std::unordered_set<std::string> seen;
    for (int row = 0; row < n; ++row) {
        captions.push_back(CodePage::fromQString(EntryCaption(row)));
        if (!seen.insert(captions.back()).second) {
            ShowMessage(QStringLiteral("There are relation types with similar names..."));
            return;
        }
    }
    {
        // The inner block ends the group before accept() closes the dialog. No row moves between
        // the two loops, so captions[row] still belongs to EntryRelation(row).
        TEditGroup step(m_project->History(), "Edit Relation Types");
        TProjectEdits &edits = m_project->Edits();
        for (int row = 0; row < n; ++row) {
            const std::string &caption = captions[static_cast<size_t>(row)];
            if (TRelationItem *relation = EntryRelation(row)) {
                edits.Rename(relation, caption);
            } else {
                // A new type is a copy of DefaultRelation with only the caption replaced.
                TRelation record = DefaultRelation;
                record.Caption = caption;
                edits.NewRelation(record);
            }
        }
    }
    accept();
}

void TRelationForm::BTN_HelpClick()
{
    Help::openPage(HelpPage);
}
