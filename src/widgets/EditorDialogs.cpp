/*
 * These dialogs build their controls in the constructor, let the user change them and hand the
 * outcome back through getters or calls on the editor. The find dialog drives a live RichEdit and
 * reports the result itself. The paste, symbol, table size and table property dialogs never touch
 * a document: the caller runs them, checks that they were accepted and then reads what was chosen.
 * Those four share one helper for their Ok and Cancel wiring. The size picker is a plain widget
 * that follows the mouse, paints a grid and emits the size on release.
 */
#include "widgets/EditorDialogs.h"

#include "platform/DialogService.h"
#include "widgets/RichEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The box is owned by the dialog, but the caller still has to put it into the layout. Ok and
// Cancel end in accept and reject, which is how the code that ran exec tells them apart.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The name must be plain Latin-1, since it is converted as such.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// The editor is the Qt parent as well as the target. RichEdit::showFindDialog relies on that to
// find an existing dialog among its children, and the dialog is destroyed together with the
// editor. The replace controls are created in either mode and merely hidden for a plain search.
FindReplaceDialog::FindReplaceDialog(RichEdit *editor, bool replace)
    : QDialog(editor)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("FindReplaceDialog"));
    auto *layout = new QGridLayout(this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("edFind"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("edReplace"));
    m_replaceLabel = new QLabel(tr("Replace &with:"), this);
    m_replaceLabel->setBuddy(m_replace);
    auto *findLabel = new QLabel(tr("Fi&nd what:"), this);
    findLabel->setBuddy(m_find);
    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("cbMatchCase"));
    m_wholeWords = new QCheckBox(tr("Match &whole word only"), this);
    m_wholeWords->setObjectName(QStringLiteral("cbWholeWords"));
    auto *direction = new QGroupBox(tr("Direction"), this);
    // Both radio buttons need the group box as parent, because Qt makes radio buttons with the
    // same parent exclude each other. Only the state of m_backward is read when searching.
    m_forward = new QRadioButton(tr("&Down"), direction);
    m_forward->setObjectName(QStringLiteral("rbForward"));
    m_backward = new QRadioButton(tr("&Up"), direction);
    m_backward->setObjectName(QStringLiteral("rbBackward"));
    m_forward->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(m_backward);
    dirLayout->addWidget(m_forward);
    auto *findButton = button(tr("&Find Next"), "btnFindNext", this);
    // The default button is the one that Enter presses, so typing a text and pressing Enter
    // searches at once.
    findButton->setDefault(true);
    m_replaceButton = button(tr("&Replace"), "btnReplace", this);
    m_replaceAllButton = button(tr("Replace &All"), "btnReplaceAll", this);
    auto *close = button(tr("Cancel"), "btnClose", this);
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(m_find, 0, 1);
    layout->addWidget(m_replaceLabel, 1, 0);
    layout->addWidget(m_replace, 1, 1);
    layout->addWidget(m_matchCase, 2, 0, 1, 2);
    layout->addWidget(m_wholeWords, 3, 0, 1, 2);
    layout->addWidget(direction, 4, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(findButton);
    buttons->addWidget(m_replaceButton);
    buttons->addWidget(m_replaceAllButton);
    buttons->addWidget(close);
    buttons->addStretch();
    // The button column sits to the right of the form and spans its five rows, 0 to 4.
    layout->addLayout(buttons, 0, 2, 5, 1);
    connect(findButton, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceOne);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    // Closing only hides the dialog, as it is not set to be deleted on close. Texts and options
    // are still there when it is shown again.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // This has to come after the controls exist, because it shows or hides four of them.
    setReplaceMode(replace);
}

// Can be called again at any time, so one dialog switches between the two modes without losing
// what was typed.
void FindReplaceDialog::setReplaceMode(bool replace)
{
    setWindowTitle(replace ? tr("Replace") : tr("Find"));
    // The casts give the list a single element type; the pointers are of three different widget
    // classes.
    for (QWidget *w : { static_cast<QWidget *>(m_replace), static_cast<QWidget *>(m_replaceLabel),
             static_cast<QWidget *>(m_replaceButton), static_cast<QWidget *>(m_replaceAllButton) })
        w->setVisible(replace);
}

bool FindReplaceDialog::findNext()
{
    // The editor moves its own selection to the match and remembers the query, so its findNext can
    // repeat the search without this dialog. An empty search text comes back as not found and gets
    // the message too.
    const bool found = m_editor->findText(m_find->text(), m_matchCase->isChecked(),
        m_wholeWords->isChecked(), m_backward->isChecked());
    if (!found)
        DialogService::information(this, tr("Search string '%1' not found.").arg(m_find->text()));
    return found;
}

bool FindReplaceDialog::replaceOne()
{
    // The match found last is replaced, then the next one is looked for.
    QTextCursor cursor = m_editor->textCursor();
    const Qt::CaseSensitivity cs
        = m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The match is recognised by comparing the selected text, not by remembering a position. With
    // case ignored, a selected "Foo" is replaced when searching for "foo". If the selection is
    // something else, nothing is replaced and the call only searches.
    if (cursor.hasSelection() && cursor.selectedText().compare(m_find->text(), cs) == 0) {
        cursor.insertText(m_replace->text());
        // textCursor() gave a copy. Handing it back leaves the caret behind the new text, so a
        // forward search goes on after the replacement.
        m_editor->setTextCursor(cursor);
    }
    return findNext();
}

int FindReplaceDialog::replaceAll()
{
    // The direction is not passed on, because the whole document is worked through from its start.
    // A count of 0 is reported like any other.
    const int count = m_editor->replaceAll(
        m_find->text(), m_replace->text(), m_matchCase->isChecked(), m_wholeWords->isChecked());
    DialogService::information(this, tr("%n replacement(s) made.", nullptr, count));
    return count;
}

// The order of the result matters: its first entry is the one the dialog preselects. A clipboard
// with HTML, text and no RTF gives text/html, then text/plain. Null data gives an empty list,
// which pasteSpecial takes as nothing to paste.
QStringList PasteSpecialDialog::formatsOf(const QMimeData *data)
{
    QStringList formats;
    if (!data)
        return formats;
    // These are alternative names for the same kind of data, so the first one present is listed
    // and the rest are skipped. The name found is kept, since pasteSpecial fetches the data under
    // it.
    for (const char *rtf : { "text/rtf", "application/rtf", "text/richtext" }) {
        if (data->hasFormat(QLatin1String(rtf))) {
            formats << QLatin1String(rtf);
            break;
        }
    }
    if (data->hasHtml())
        formats << QStringLiteral("text/html");
    if (data->hasText())
        formats << QStringLiteral("text/plain");
    if (data->hasImage())
        formats << QStringLiteral("image");
    return formats;
}

// Rows of the list and entries of m_formats run in parallel, one row for each format in the same
// order. chosenFormat depends on this, so the list must not be sorted or filtered.
PasteSpecialDialog::PasteSpecialDialog(const QStringList &formats, QWidget *parent)
    : QDialog(parent)
    , m_formats(formats)
{
    setObjectName(QStringLiteral("PasteSpecialDialog"));
    setWindowTitle(tr("Paste Special"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("&As:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstFormats"));
    for (const QString &f : formats) {
        // Whatever is not one of the three names tested here gets the rich text label, which
        // covers all RTF names from formatsOf.
        QString name = f == QLatin1String("text/html") ? tr("HTML Format")
            : f == QLatin1String("text/plain")         ? tr("Unformatted Text")
            : f == QLatin1String("image")              ? tr("Picture")
                                                       : tr("Rich Text Format");
        m_list->addItem(name);
    }
    m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    layout->addWidget(okCancel(this));
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Returns the MIME type, not the label shown. Without a current row, as with an empty list, the
// result is an empty string.
QString PasteSpecialDialog::chosenFormat() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_formats.size() ? m_formats.at(row) : QString();
}

SymbolDialog::SymbolDialog(const QFont &font, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SymbolDialog"));
    setWindowTitle(tr("Symbol"));
    constexpr int kColumns = 16;
    // The characters the font itself has, from the first blocks of Unicode.
    const QRawFont raw = QRawFont::fromFont(font);
    QList<char32_t> chars;
    // Collects code points from 0x21 up to 0x21ff and stops at 1024 characters, which bounds the
    // number of table items.
    for (char32_t c = 0x21; c < 0x2200 && chars.size() < 1024; ++c) {
        // Leaves out 0x7f to 0xa0, the delete and control characters and the no-break space, which
        // would show as blank cells, and code points Unicode has not assigned.
        if ((c >= 0x7f && c < 0xa1) || QChar::category(c) == QChar::Other_NotAssigned)
            continue;
        // If no raw font can be had, support cannot be tested and every remaining character is
        // offered.
        if (!raw.isValid() || raw.supportsCharacter(c))
            chars << c;
    }
    // Rounds the row count up: 100 characters need (100 + 15) / 16 = 7 rows. The last 12 of those
    // 112 cells then have no item, which is why other code here checks items for null.
    m_grid = new QTableWidget(
        static_cast<int>((chars.size() + kColumns - 1) / kColumns), kColumns, this);
    m_grid->setObjectName(QStringLiteral("gridSymbols"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(26);
    m_grid->verticalHeader()->setDefaultSectionSize(26);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFont(font);
    for (qsizetype i = 0; i < chars.size(); ++i) {
        auto *item = new QTableWidgetItem(QString::fromUcs4(&chars[i], 1));
        item->setTextAlignment(Qt::AlignCenter);
        // The code point is kept as a number beside the text, so that choose() can compare it
        // directly.
        item->setData(Qt::UserRole, static_cast<uint>(chars[i]));
        // Fills row by row: character 35 lands in row 2, column 3.
        m_grid->setItem(static_cast<int>(i / kColumns), static_cast<int>(i % kColumns), item);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(okCancel(this));
    resize(26 * kColumns + 60, 360);
    // Follows the current cell however it changes, by mouse, keyboard or choose(). Moving to a
    // cell without an item clears the choice, and insertSymbol then inserts nothing.
    connect(m_grid, &QTableWidget::currentItemChanged, this,
        [this](QTableWidgetItem *item) { m_chosen = item ? item->text() : QString(); });
    connect(m_grid, &QTableWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Making the item current fires the connection above, which updates m_chosen. A character that is
// not in the grid leaves the earlier choice alone.
void SymbolDialog::choose(char32_t c)
{
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int col = 0; col < m_grid->columnCount(); ++col)
            if (QTableWidgetItem *item = m_grid->item(r, col);
                item && item->data(Qt::UserRole).toUInt() == c)
                m_grid->setCurrentItem(item);
}

TableSizeDialog::TableSizeDialog(const QString &title, int rows, int columns, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TableSizeDialog"));
    setWindowTitle(title);
    auto *layout = new QFormLayout(this);
    m_rows = new QSpinBox(this);
    m_rows->setObjectName(QStringLiteral("seRows"));
    // The range has to be set before the value. A spin box starts with a range up to 99, so 150
    // rows would be cut to 99 if the value came first. Values outside 1 to 500 are pulled to the
    // nearest end.
    m_rows->setRange(1, 500);
    m_rows->setValue(rows);
    m_columns = new QSpinBox(this);
    m_columns->setObjectName(QStringLiteral("seColumns"));
    m_columns->setRange(1, 64);
    m_columns->setValue(columns);
    layout->addRow(tr("Number of &rows:"), m_rows);
    layout->addRow(tr("Number of &columns:"), m_columns);
    layout->addRow(okCancel(this));
}

int TableSizeDialog::rows() const
{
    return m_rows->value();
}

int TableSizeDialog::columns() const
{
    return m_columns->value();
}

TableSizePicker::TableSizePicker(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TableSizePicker"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // mark anything.
    setMouseTracking(true);
}

QSize TableSizePicker::sizeHint() const
{
    // With 8 cells of 18 pixels this is 145 by 166; the last 22 pixels of height hold the caption.
    return QSize(kCells * kCellSize + 1, kCells * kCellSize + 22);
}

void TableSizePicker::hover(const QPoint &pos)
{
    // Turns a pixel into a count starting at 1: x = 40 gives 40 / 18 + 1 = 3 columns. Positions
    // outside the grid, such as over the caption, are clamped to 1 to 8.
    const int c = std::clamp(pos.x() / kCellSize + 1, 1, kCells);
    const int r = std::clamp(pos.y() / kCellSize + 1, 1, kCells);
    // Repaints only when the size changes, not for each pixel the mouse moves within a cell.
    if (r != m_rows || c != m_columns) {
        m_rows = r;
        m_columns = c;
        update();
    }
}

void TableSizePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    for (int r = 0; r < kCells; ++r) {
        for (int c = 0; c < kCells; ++c) {
            const QRect cell(c * kCellSize + 1, r * kCellSize + 1, kCellSize - 2, kCellSize - 2);
            // The marked block always starts at the top left cell and reaches to the hovered one.
            p.fillRect(
                cell, r < m_rows && c < m_columns ? palette().highlight() : palette().window());
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell);
        }
    }
    p.setPen(palette().color(QPalette::Text));
    // Both counts are 0 until the first hover, and the caption then reads "Cancel".
    const QString text = m_rows ? tr("%1 x %2 Table").arg(m_rows).arg(m_columns) : tr("Cancel");
    p.drawText(QRect(0, kCells * kCellSize, width(), 22), Qt::AlignCenter, text);
}

void TableSizePicker::mouseMoveEvent(QMouseEvent *event)
{
    hover(event->position().toPoint());
}

void TableSizePicker::mouseReleaseEvent(QMouseEvent *event)
{
    // The size is taken from the release position, so a click works even if no move event came
    // before it.
    hover(event->position().toPoint());
    if (m_rows > 0 && m_columns > 0)
        emit picked(m_rows, m_columns);
}

TablePropertiesDialog::TablePropertiesDialog(const Values &values, QWidget *parent)
    : QDialog(parent)
    , m_background(values.background)
{
    setObjectName(QStringLiteral("TablePropertiesDialog"));
    setWindowTitle(tr("Table Properties"));
    auto *layout = new QFormLayout(this);
    // The range again precedes the value: a border of 60 becomes 50, and values are rounded to one
    // decimal.
    auto spin = [this](const char *name, double value) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 50);
        s->setDecimals(1);
        s->setValue(value);
        return s;
    };
    m_border = spin("seBorder", values.border);
    m_padding = spin("sePadding", values.padding);
    m_spacing = spin("seSpacing", values.spacing);
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("seWidth"));
    m_width->setRange(0, 100);
    // Qt shows this text in place of the number at the minimum, so 0 reads "Auto", in line with
    // the meaning of widthPercent.
    m_width->setSpecialValueText(tr("Auto"));
    m_width->setSuffix(QStringLiteral(" %"));
    m_width->setValue(values.widthPercent);
    m_colour = button(tr("&Color..."), "btnBackground", this);
    // A cancelled colour dialog returns no value and leaves m_background as it was. An invalid
    // colour, meaning no background, opens the dialog on white. The table itself is not touched
    // until the caller applies values().
    connect(m_colour, &QPushButton::clicked, this, [this] {
        if (const auto c = DialogService::instance().color(
                this, m_background.isValid() ? m_background : Qt::white))
            m_background = *c;
    });
    layout->addRow(tr("&Border width:"), m_border);
    layout->addRow(tr("Cell &padding:"), m_padding);
    layout->addRow(tr("Cell &spacing:"), m_spacing);
    layout->addRow(tr("&Width:"), m_width);
    layout->addRow(tr("Background:"), m_colour);
    layout->addRow(okCancel(this));
}

TablePropertiesDialog::Values TablePropertiesDialog::values() const
{
    // The order must follow the fields of Values. The first three are all doubles, so swapping
    // them would compile without complaint.
    return { m_border->value(), m_padding->value(), m_spacing->value(), m_width->value(),
        m_background };
}
