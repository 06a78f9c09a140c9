/*
 * Edits one sheet: Transfer loads the caption, colour, size and description into controls and
 * writes them back when a size field or the description loses focus, after the colour chooser and
 * when a visible window closes. With a project from Edited, a commit is one undo step; without one
 * it goes straight to the sheet's setters. RebuildContents derives the note list and the read-only
 * contents document from the sheet's positions. Printing, preview and export join that document to
 * the description through BuildPrintDocument. m_descriptionEdited marks uncommitted description
 * text, which Reload spares and Transfer saves.
 */
#include "properties/SheetProp.h"

#include "exchange/ContentsDocument.h"
#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/PosItem.h"
#include "model/SheetQueries.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/QtCanvas.h"
#include "platform/RichText.h"
#include "properties/PropertyWindows.h"
#include "widgets/DragObjects.h"
#include "widgets/NavIcons.h"
#include "widgets/RichEdit.h"
#include "widgets/RichRuler.h"
#include "widgets/TrvActionsResource.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCloseEvent>
#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr double kPrintMarginMm = 20.0;
// Height the note list gets on each showing; showEvent also takes it off the window height before
// working out the description's third.
constexpr int kListHeight = 100;
constexpr int kContentsMinimum = 210; // below the splitter under the description

// The validator admits only digits and blanks, so no sign can be typed and 9999 is the largest
// value. An empty field passes it and is caught by FieldNumber at commit.
QLineEdit *SizeField(QWidget *parent, const char *name, const QString &hint)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    edit->setMaxLength(4);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,4}")), edit));
    edit->setFixedWidth(48);
    return edit;
}

/** A label a little apart from the control before it. */
QLabel *SpacedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setContentsMargins(6, 0, 0, 0);
    return label;
}

/** The field's whole number as the toolkit reads it, blanks around it allowed. */
std::optional<int32_t> FieldNumber(const QLineEdit *edit)
{
    bool ok = false;
    // Blanks at the ends are trimmed, but one between digits makes toInt fail: " 7 " gives 7,
    // while "1 2" and an empty field give no number.
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

/** A caption as an RTF fragment, so that it reads in the same default font as the texts. */
std::string CaptionRtf(const std::string &caption)
{
    static const char hex[] = "0123456789abcdef";
    std::string rtf = "{\\rtf1\\ansi ";
    for (const char ch : caption) {
        // Where char is signed, a byte such as 0xE9 would be negative, and its shifted value would
        // index hex out of range.
        const auto byte = static_cast<unsigned char>(ch);
        // These three characters are RTF syntax; unescaped, a brace in a caption would open or
        // close a group. The caption a{b becomes a\{b.
        if (ch == '\\' || ch == '{' || ch == '}') {
            rtf += '\\';
            rtf += ch;
        } else if (byte < 0x20 || byte > 0x7e) {
            // Other bytes are written as two hex digits, high half first: 0xE9 gives 14 and 9,
            // hence \'e9.
            rtf += "\\'";
            rtf += hex[byte >> 4];
            rtf += hex[byte & 15];
        } else {
            rtf += ch;
        }
    }
    return rtf + "}";
}

// Quotes the text as typed, blanks included, so the user recognises the entry that was refused.
QString ConversionError(const QLineEdit *edit)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(edit->text());
}

} // namespace

// --- Note list -------------------------------------------------------------------------------

TSheetNoteList::TSheetNoteList(TSheetPrp *owner)
    : QListWidget(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("LV_Contents"));
    setToolTip(QStringLiteral("Notes collected in this Sheet."));
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Must come after setMovement, because QListView switches dragging off when the movement is
    // set to Static.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
}

// The role holds an untyped pointer, so it must be stored from exactly a TNoteItem pointer, as
// RebuildContents does; a base class pointer put there might not survive the cast back. No entry
// gives nullptr.
TNoteItem *TSheetNoteList::EntryNote(const QListWidgetItem *entry)
{
    return entry ? static_cast<TNoteItem *>(entry->data(NoteRole).value<void *>()) : nullptr;
}

std::vector<TNoteItem *> TSheetNoteList::SelectedNotes() const
{
    std::vector<TNoteItem *> notes;
    // The rows are walked from the top because selectedItems promises no particular order, and
    // OpenSelected relies on the first note being the topmost.
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            notes.push_back(EntryNote(item(i)));
    return notes;
}

void TSheetNoteList::startDrag(Qt::DropActions supportedActions)
{
    const std::vector<TNoteItem *> notes = SelectedNotes();
    if (notes.empty())
        return;
    // Replaces the list's standard drag data, so that a drop target receives the notes themselves
    // together with the sheet window they come from.
    auto *data = new TDragNotes(m_owner);
    data->Assign(std::vector<TPoolItem *>(notes.begin(), notes.end()));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Copying is the default although moving is offered too. The result is not used: a move
    // removes no entry here, and the list changes only when RebuildContents runs.
    drag->exec(supportedActions | Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

// --- Window ----------------------------------------------------------------------------------

TSheetPrp::TSheetPrp(QWidget *parent)
    : TPropertyFrm(parent)
{
    setObjectName(QStringLiteral("TSheetPrp"));
    setProperty("helpPage", QStringLiteral("html/edit_options.htm"));
    setWindowTitle(QStringLiteral("Sheet"));
    SetInfoText(QStringLiteral("Sheet"));
    resize(881, 483);
    TrvActionsResource &actions = TrvActionsResource::instance();

    // Tool band: the shared editing bars, and below them the sheet's own, so that every field
    // shows at the window's default width.
    auto *band = new QHBoxLayout;
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(2);
    QToolBar *formatting = actions.createFormattingToolBar(this);
    // The sheet's own timestamp button: it writes into the description, under its own hint.
    QAction *sharedTimestamp = actions.action(TrvActionsResource::Timestamp);
    auto *timestamp = new QAction(sharedTimestamp->icon(), sharedTimestamp->text(), this);
    timestamp->setObjectName(QStringLiteral("SheetTimestamp"));
    timestamp->setToolTip(QStringLiteral("DateTime"));
    // The shared action marks the place, so the new one is inserted before it first and the shared
    // one removed afterwards.
    formatting->insertAction(sharedTimestamp, timestamp);
    formatting->removeAction(sharedTimestamp);
    connect(timestamp, &QAction::triggered, this, [this] { RichViewEdit2->insertTimestamp(); });
    band->addWidget(formatting);
    QToolBar *main = actions.createMainToolBar(this);
    // Here the table comes before the picture.
    main->removeAction(actions.action(TrvActionsResource::Picture));
    main->insertAction(
        actions.action(TrvActionsResource::Find), actions.action(TrvActionsResource::Picture));
    // This window prints its description and contents as one document, not the focused editor.
    m_preview = new QAction(actions.action(TrvActionsResource::PrintPreview)->icon(),
        QStringLiteral("P&rint Preview..."), this);
    m_preview->setObjectName(QStringLiteral("SheetPrintPreview"));
    m_print = new QAction(
        actions.action(TrvActionsResource::Print)->icon(), QStringLiteral("&Print..."), this);
    m_print->setObjectName(QStringLiteral("SheetPrint"));
    // Both new actions go in front of the shared preview action, giving the order preview, print.
    // The shared one has to stay on the bar until then, as it is the anchor for both.
    main->insertAction(actions.action(TrvActionsResource::PrintPreview), m_preview);
    main->insertAction(actions.action(TrvActionsResource::PrintPreview), m_print);
    main->removeAction(actions.action(TrvActionsResource::PrintPreview));
    main->removeAction(actions.action(TrvActionsResource::Print));
    connect(m_preview, &QAction::triggered, this, [this] { PrintPreview(); });
    connect(m_print, &QAction::triggered, this, [this] { PrintSheet(); });
    m_exportContents = new QAction(QStringLiteral("Export Contents..."), this);
    m_exportContents->setObjectName(QStringLiteral("SheetExportContents"));
    m_exportContents->setToolTip(QStringLiteral("Export Contents..."));
    main->addAction(m_exportContents);
    connect(m_exportContents, &QAction::triggered, this, [this] { ExportContents(); });
    band->addWidget(main);

    auto *sheetBar = new QToolBar(QStringLiteral("Sheet"), this);
    sheetBar->setObjectName(QStringLiteral("SheetBar"));
    sheetBar->addWidget(new QLabel(QStringLiteral("Sheet Color: "), sheetBar));
    PN_SheetColor = new QFrame(sheetBar);
    PN_SheetColor->setObjectName(QStringLiteral("PN_SheetColor"));
    PN_SheetColor->setToolTip(QStringLiteral("Color of Sheet"));
    PN_SheetColor->setFrameShape(QFrame::Box);
    PN_SheetColor->setFixedSize(40, 20);
    // A QFrame has no signal for a double click, so eventFilter watches for it and opens the
    // colour chooser.
    PN_SheetColor->installEventFilter(this);
    sheetBar->addWidget(PN_SheetColor);
    sheetBar->addWidget(SpacedLabel(QStringLiteral("Width: "), sheetBar));
    ED_SheetWidth = SizeField(sheetBar, "ED_SheetWidth", QStringLiteral("Width of Sheet"));
    sheetBar->addWidget(ED_SheetWidth);
    sheetBar->addWidget(SpacedLabel(QStringLiteral("Height: "), sheetBar));
    ED_SheetHeight = SizeField(sheetBar, "ED_SheetHeight", QStringLiteral("Height of Sheet"));
    sheetBar->addWidget(ED_SheetHeight);
    m_help = new QAction(
        QIcon::fromTheme(QStringLiteral("help-contents")), QStringLiteral("Help"), this);
    m_help->setObjectName(QStringLiteral("SheetHelp"));
    connect(m_help, &QAction::triggered, this,
        [] { Help::openPage(QStringLiteral("html/edit_options.htm")); });
    sheetBar->addAction(m_help);
    band->addStretch(1);
    ClientLayout()->addLayout(band);
    auto *sheetRow = new QHBoxLayout;
    sheetRow->setContentsMargins(0, 0, 0, 0);
    sheetRow->addWidget(sheetBar);
    sheetRow->addStretch(1);
    ClientLayout()->addLayout(sheetRow);

    RichViewEdit2 = new RichEdit(this);
    RichViewEdit2->setObjectName(QStringLiteral("RichViewEdit2"));
    // Only the description is attached to the shared editing actions; the contents view below is
    // read-only.
    actions.attach(RichViewEdit2);
    RichViewEdit2->setContextActions(
        actions.contextEditActions(false), actions.contextTableActions());
    RichViewEdit2->setMinimumHeight(24);
    RichViewEdit2->installEventFilter(this);
    connect(
        RichViewEdit2, &RichEdit::storedTextChanged, this, [this] { m_descriptionEdited = true; });
    connect(RichViewEdit2, &RichEdit::jumpToLabelRequested, this,
        [this] { ED_Caption->setFocus(Qt::ShortcutFocusReason); });

    RVRuler1 = new RichRuler(RichViewEdit2, this);
    RVRuler1->setObjectName(QStringLiteral("RVRuler1"));
    ClientLayout()->addWidget(RVRuler1);

    RichViewEdit3 = new RichEdit(this);
    RichViewEdit3->setObjectName(QStringLiteral("RichViewEdit3"));
    RichViewEdit3->setReadOnly(true);
    RichViewEdit3->setMinimumHeight(100);
    // The contents are derived and built anew each time, so an undo history would only pile up
    // earlier builds.
    RichViewEdit3->setUndoRedoEnabled(false);

    LV_Contents = new TSheetNoteList(this);
    connect(LV_Contents, &QListWidget::itemDoubleClicked, this, [this] { OpenSelected(); });

    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    Splitter2->addWidget(RichViewEdit2);
    Splitter2->addWidget(RichViewEdit3);
    Splitter2->addWidget(LV_Contents);
    // Only the contents pane in the middle takes up extra height when the window grows; the
    // description and the note list keep theirs.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setStretchFactor(2, 0);
    // Handle 2 lies between the contents and the note list. Moving handle 1, between description
    // and contents, triggers no correction.
    connect(Splitter2, &QSplitter::splitterMoved, this, [this](int, int index) {
        if (index == 2)
            KeepContentsTall();
    });
    ClientLayout()->addWidget(Splitter2, 1);

    ED_SheetWidth->installEventFilter(this);
    ED_SheetHeight->installEventFilter(this);
}

TSheetPrp::~TSheetPrp() = default;

TSheetPrp *TSheetPrp::NewFloating(QWidget *owner, TContainer *project, TSheetItem *sheet)
{
    auto *window = new TSheetPrp;
    // Set before ShowItem, because Edited and SheetVanished read it as soon as the sheet is loaded
    // or checked.
    window->Project = project;
    window->MakeFloating(owner);
    // Added to the flags already there, and before the window is shown, since setWindowFlags hides
    // a visible window.
    window->setWindowFlags(
        window->windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    window->ShowItem(sheet);
    return window;
}

// Project wins when both are set; EditProject counts only for a window without one.
TContainer *TSheetPrp::Edited() const
{
    return Project ? Project : EditProject;
}

// Only Project can be asked whether the sheet still exists. A window that knows just EditProject
// never finds its sheet vanished here.
bool TSheetPrp::SheetVanished() const
{
    return Project && !Project->ContainsSheet(m_sheet);
}

void TSheetPrp::ShowItem(TSheetItem *sheet)
{
    if (sheet != m_sheet)
        m_sheet = sheet;
    ED_Caption->show();
    // Transfer loads only the fields, so the note list and the contents document have to be
    // rebuilt separately.
    RebuildContents();
    ShowItemCommon();
}

// m_swatch is the value Transfer commits; the style sheet merely displays it and is never read
// back.
void TSheetPrp::SetSwatch(const QColor &color)
{
    // A style sheet, since a tool bar's style may paint over a palette's background.
    m_swatch = color;
    PN_SheetColor->setStyleSheet(
        QStringLiteral("QFrame { background-color: %1; border: 1px solid palette(dark); }")
            .arg(color.name()));
}

QColor TSheetPrp::SwatchColor() const
{
    return m_swatch;
}

// Loads the controls from the sheet when toItem is false, otherwise commits them to it. A vanished
// sheet closes the window, no sheet ends the call, and a size that is not a number stops the
// commit at that point; these cases return true, the others whatever the base form returns.
bool TSheetPrp::Transfer(bool toItem)
{
    CatchUp(toItem);
    if (SheetVanished()) {
        CloseForMissingItem();
        return true;
    }
    if (!m_sheet)
        return true;
    if (!toItem) {
        LoadFields(true);
        return TPropertyFrm::Transfer(false);
    }

    const QColor swatch = SwatchColor();
    // Red goes into the lowest byte and blue into the third: red 255, green 128, blue 0 gives 255
    // + 128 * 256 = 33023.
    const TColor color = swatch.red() | (swatch.green() << 8) | (swatch.blue() << 16);
    const std::string caption = CodePage::fromQString(ED_Caption->text());
    TContainer *project = Edited();
    {
        // The notices wait for the whole commit: whoever shows the sheet again on hearing of the
        // colour would load the fields over the size, caption and description still to be written.
        std::optional<TChangeHub::TBatch> batch;
        // Declared after batch and therefore destroyed before it, also on the early returns below:
        // the undo step is complete before the held notices go out. Both stay empty without a
        // project.
        std::optional<TEditGroup> group;
        if (project) {
            batch.emplace(project->Hub());
            // Each commit is a step of its own, even after a description commit just before.
            project->History().BreakMerge();
            // The step is named with the caption before the change, as the rename comes later:
            // renaming A to B is recorded as a change of sheet "A".
            group.emplace(project->History(), "Change Sheet \"" + m_sheet->Caption() + "\"");
        }
        // Null without a project; each write below then takes the sheet's own setter and is not
        // recorded.
        auto edits = [&]() -> TProjectEdits * { return project ? &project->Edits() : nullptr; };
        if (edits())
            edits()->SetSheetColor(m_sheet, color);
        else
            m_sheet->SetColor(color);
        const std::optional<int32_t> width = FieldNumber(ED_SheetWidth);
        if (!width) {
            // The colour has been written by now and stays; size, caption and description are left
            // for a later commit.
            DialogService::error(this, ConversionError(ED_SheetWidth));
            return true;
        }
        const std::optional<int32_t> height = FieldNumber(ED_SheetHeight);
        if (!height) {
            // The width was written before the height failed.
            if (edits())
                edits()->SetSheetSize(m_sheet, *width, m_sheet->Height());
            else
                m_sheet->SetWidth(*width);
            DialogService::error(this, ConversionError(ED_SheetHeight));
            return true;
        }
        // Both numbers are valid from here on, so width and height go in together. The caption is
        // written only when it differs, which keeps a rename out of steps that only change
        // something else.
        if (edits()) {
            edits()->SetSheetSize(m_sheet, *width, *height);
            if (caption != m_sheet->Caption())
                edits()->Rename(m_sheet, caption);
        } else {
            m_sheet->SetWidth(*width);
            m_sheet->SetHeight(*height);
            if (caption != m_sheet->Caption())
                m_sheet->SetCaption(caption);
        }
        // The description is saved only once edited, so that a commit of an untouched window
        // leaves the stored bytes alone.
        if (m_descriptionEdited) {
            const std::string description = RichViewEdit2->storedText();
            if (edits())
                edits()->SetSheetDescription(m_sheet, description);
            else
                m_sheet->SetDescription(description);
            // Cleared only after the write. A commit stopped by a bad size leaves it set, so the
            // description is still saved by the next one.
            m_descriptionEdited = false;
        }
        // Called while the group is open, after the new caption is in place, so that what it
        // changes belongs to the same undo step.
        if (edits())
            edits()->RefreshAggregationNotes();
    }
    // The block above has ended, so the undo step is closed and the notices are released before
    // the base form does its part.
    return TPropertyFrm::Transfer(true);
}

// Needs a sheet; both callers check m_sheet first. Caption, colour and size are refilled on each
// call, whatever description says.
void TSheetPrp::LoadFields(bool description)
{
    ED_Caption->setText(CodePage::toQString(m_sheet->Caption()));
    SetSwatch(QtCanvas::toQColor(m_sheet->Color()));
    ED_SheetWidth->setText(QString::number(m_sheet->Width()));
    ED_SheetHeight->setText(QString::number(m_sheet->Height()));
    if (!description)
        return;
    RichViewEdit2->clear();
    RichViewEdit2->repaint();
    RichViewEdit2->setStoredText(m_sheet->Description());
    RichViewEdit2->moveCursor(QTextCursor::Start);
    // Has to come last: any change signalled while the text was being set would otherwise count as
    // the user's edit and be written back by the next commit.
    m_descriptionEdited = false;
}

bool TSheetPrp::Concerns(std::span<TPoolItem *const> items) const
{
    // The sheet itself, the notes it collects and their places on it; links, relation types and
    // attachments do not show here.
    for (TPoolItem *item : items) {
        if (item == m_sheet)
            return true;
        // A position knows its sheet, so it can be matched directly; a note has to be looked up on
        // the sheet, as is done next.
        if (auto *position = dynamic_cast<TPosItem *>(item);
            position && position->Sheet() == m_sheet)
            return true;
        // A note counts while it has a position on this sheet, because its caption and text appear
        // in the list and the contents document.
        if (auto *note = dynamic_cast<TNoteItem *>(item);
            note && SheetQueries::PositionOf(note, m_sheet))
            return true;
    }
    return false;
}

// Unlike a loading Transfer, this also rebuilds the contents, since the change may concern a note
// or its position and not the sheet itself.
void TSheetPrp::Reload()
{
    if (SheetVanished()) {
        CloseForMissingItem();
        return;
    }
    if (!m_sheet)
        return;
    RebuildContents();
    // A description being edited is the user's until the window commits it.
    LoadFields(!m_descriptionEdited);
}

// The pointers are dropped first, so that RebuildContents finds no sheet and only empties the
// views, which also removes the note pointers held by the list entries. Afterwards Transfer and
// Reload stop at their check for a sheet.
void TSheetPrp::ProjectReleased()
{
    m_sheet = nullptr;
    Project = nullptr;
    EditProject = nullptr;
    RebuildContents();
}

void TSheetPrp::RebuildContents()
{
    // Built straight into the document: the user's clipboard is never used.
    LV_Contents->clear();
    QTextDocument *doc = RichViewEdit3->document();
    doc->clear();
    if (!m_sheet)
        return;
    const QList<QIcon> &icons = NavIcons::Icons();
    QTextCursor cursor(doc);
    // Groups all insertions into one edit, so the document is not laid out again for each
    // paragraph.
    cursor.beginEditBlock();
    for (int32_t i = 0; i < m_sheet->PositionCount(); ++i) {
        TNoteItem *note = m_sheet->Position(i)->Note();
        // A position without a note adds neither a list entry nor text.
        if (!note)
            continue;
        // Being placed on this sheet is tested first: an aggregation note that is placed here gets
        // the placed icon, not the sheet icon.
        const int icon = note->IsPlacedOn(m_sheet)
            ? NavIcons::PlacedNote
            : (note->IsAggregation() ? NavIcons::Sheet : NavIcons::Note);
        const QString caption = CodePage::toQString(note->Caption());
        auto *entry = new QListWidgetItem(icons.value(icon), caption);
        entry->setData(TSheetNoteList::NoteRole, QVariant::fromValue<void *>(note));
        // The icon's number is kept beside the picture, because a QIcon cannot tell which one it
        // was made from.
        entry->setData(TSheetNoteList::IconRole, icon);
        LV_Contents->addItem(entry);

        // Three empty paragraphs, the caption as a paragraph, then the formatted text. A text
        // that ended with a paragraph mark left an empty paragraph, which is the first of the
        // three. Each paragraph starts plain so that no format of the note before runs on.
        int empty = 3;
        // For the first note the fresh document already has one empty paragraph: empty drops to 2,
        // two more are added and the caption lands in the fourth. After a text ending in a filled
        // paragraph, all three are inserted.
        if (cursor.block().text().isEmpty()) {
            // The reused paragraph may still carry the format of the text before it, which
            // insertBlock does not reset for an existing paragraph.
            cursor.setBlockFormat(QTextBlockFormat());
            cursor.setCharFormat(QTextCharFormat());
            --empty;
        }
        for (int p = 0; p < empty; ++p)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        RichText::insert(cursor, CaptionRtf(note->Caption()));
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        RichText::insert(cursor, note->Text().View());
        // The next round tests the block under the cursor, so the cursor must stand in the last
        // paragraph wherever the insertion left it.
        cursor.movePosition(QTextCursor::End);
    }
    cursor.endEditBlock();
    RichViewEdit3->moveCursor(QTextCursor::Start);
}

// Works from what the two editors show, so description text not yet committed is included. An
// empty part adds nothing, and print is cleared first, so the same document can be passed again.
void TSheetPrp::BuildPrintDocument(QTextDocument &print) const
{
    print.clear();
    QTextCursor cursor(&print);
    const QTextDocument *description = RichViewEdit2->document();
    if (!description->isEmpty())
        cursor.insertFragment(QTextDocumentFragment(description));
    cursor.movePosition(QTextCursor::End);
    const QTextDocument *contents = RichViewEdit3->document();
    if (!contents->isEmpty()) {
        // The contents begin in the description's last paragraph when that is empty.
        if (!cursor.block().text().isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertFragment(QTextDocumentFragment(contents));
    }
}

void TSheetPrp::PrintTo(QPrinter &printer) const
{
    QTextDocument document;
    // Text without a font of its own takes the document's default, so it prints in the font the
    // description editor uses.
    document.setDefaultFont(RichViewEdit2->document()->defaultFont());
    BuildPrintDocument(document);
    // With full page off, pageRect below covers only the area inside the margins.
    printer.setFullPage(false);
    printer.setPageMargins(
        QMarginsF(kPrintMarginMm, kPrintMarginMm, kPrintMarginMm, kPrintMarginMm),
        QPageLayout::Millimeter);
    // A paginated document prints within the printer's margins and adds none of its own; the
    // root frame has no background, so nothing is painted behind the text.
    document.documentLayout()->setPaintDevice(&printer);
    document.setDocumentMargin(0);
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.clearBackground();
    document.rootFrame()->setFrameFormat(root);
    // Read after the margins are set and in device pixels, the unit of the layout once the printer
    // is its paint device. On A4 the area is 210 - 40 = 170 mm by 297 - 40 = 257 mm.
    document.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    document.print(&printer);
}

QString TSheetPrp::NoPrinterText()
{
    return QStringLiteral("No printer is installed. Install a printer to print the sheet.");
}

void TSheetPrp::PrintSheet()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        DialogService::error(this, NoPrinterText());
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // After the project is released there is no sheet, and the job then gets an empty name.
    printer.setDocName(CodePage::toQString(m_sheet ? m_sheet->Caption() : std::string()));
    PrintTo(printer);
}

void TSheetPrp::ExportContents()
{
    if (!m_sheet)
        return;
    DialogService::FileRequest request;
    request.title = QStringLiteral("Export Contents");
    request.filter = QStringLiteral("ODF Text|*.odt|HTML|*.html|Markdown|*.md");
    request.defaultExtension = QStringLiteral("odt");
    request.fileName = CodePage::toQString(m_sheet->Caption());
    const auto choice = DialogService::instance().chooseSaveFile(this, request);
    if (!choice)
        return;
    // An extension typed counts; otherwise the filter chosen says what to write.
    ContentsDocument::Format format = ContentsDocument::Format::Odf;
    if (!ContentsDocument::formatOfSuffix(choice->path, format)) {
        // These names must stay equal to the labels in request.filter. With any other filter the
        // format is left as it is.
        if (choice->filter == QLatin1String("HTML"))
            format = ContentsDocument::Format::Html;
        else if (choice->filter == QLatin1String("Markdown"))
            format = ContentsDocument::Format::Markdown;
    }
    QTextDocument document;
    document.setDefaultFont(RichViewEdit2->document()->defaultFont());
    BuildPrintDocument(document);
    // The joined text comes from both editors, so images are taken from each, and before write,
    // which is handed only the joined document.
    ContentsDocument::takeImages(document, *RichViewEdit2->document());
    ContentsDocument::takeImages(document, *RichViewEdit3->document());
    // A failed write arrives as an exception, whose text is shown to the user.
    try {
        ContentsDocument::write(document, choice->path, format);
    } catch (const std::exception &e) {
        DialogService::error(this, QString::fromStdString(e.what()));
    }
}

void TSheetPrp::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for painting again whenever its page setup changes, so PrintTo builds and
    // lays out the document afresh for the printer it is handed.
    connect(
        &preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(*p); });
    preview.exec();
}

void TSheetPrp::OpenSelected()
{
    const std::vector<TNoteItem *> notes = LV_Contents->SelectedNotes();
    if (notes.empty())
        return;
    TNoteItem *note = notes.front();
    try {
        // The list entries hold bare pointers, so the project is asked about the note before
        // anything is read from it.
        if (Project && !Project->ContainsNote(note))
            return;
        // An aggregation note stands for a sheet and opens that sheet's window; one without a
        // sheet opens nothing.
        if (note->IsAggregation()) {
            if (!note->Sheet())
                return;
            // Made here rather than by the factory, so that the edits of a window without a
            // project still reach the project's history.
            TSheetPrp *window = NewFloating(this, Project, note->Sheet());
            window->EditProject = EditProject;
            // Nothing here keeps the pointer, so the window has to delete itself when closed.
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
        } else {
            // The note window is the one the program registered for notes.
            PropertyWindows::OpenFloating(this, Project, TItemRef(note));
        }
    } catch (...) {
        // Opening a window from the list is a convenience; a failure leaves this window as it is.
    }
}

void TSheetPrp::ChooseColor()
{
    if (const std::optional<QColor> chosen = DialogService::instance().color(this, SwatchColor()))
        SetSwatch(*chosen);
    // Runs after a cancelled chooser too and commits all the fields, not just the colour. Closing
    // is tested only now, as the window may have begun to close while the chooser was open.
    if (!Closing)
        Transfer(true);
}

void TSheetPrp::KeepContentsTall()
{
    QList<int> sizes = Splitter2->sizes();
    if (sizes.size() < 3)
        return;
    // Takes height from the note list only. With a handle of 5, 205 is wanted; contents of 150
    // lack 55, but a list of 100 with a minimum of 70 can spare 30, giving 180 and 70.
    const int wanted = kContentsMinimum - Splitter2->handleWidth();
    if (sizes[1] >= wanted)
        return;
    const int missing = wanted - sizes[1];
    // The inner maximum yields 0 for a list already below its minimum, so nothing is taken and no
    // size grows at the wrong end.
    const int taken
        = std::min(missing, std::max(0, sizes[2] - LV_Contents->minimumSizeHint().height()));
    sizes[1] += taken;
    sizes[2] -= taken;
    Splitter2->setSizes(sizes);
}

bool TSheetPrp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PN_SheetColor && event->type() == QEvent::MouseButtonDblClick) {
        ChooseColor();
        return true;
    }
    if (event->type() == QEvent::FocusOut
        && (watched == ED_SheetWidth || watched == ED_SheetHeight || watched == RichViewEdit2)) {
        // A context menu opening over the editor takes the focus for a moment only.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Other reasons do commit, including a switch to another window. Closing is tested so that
        // a focus change during the close starts no further commit.
        if (!Closing && reason != Qt::PopupFocusReason)
            Transfer(true);
    }
    // A focus loss is passed on after the commit, so the field or editor can still do its own
    // handling of it.
    return TPropertyFrm::eventFilter(watched, event);
}

void TSheetPrp::showEvent(QShowEvent *event)
{
    TPropertyFrm::showEvent(event);
    // A spontaneous event comes from the window system, such as on restoring a minimised window;
    // the pane heights the user has set are kept then.
    if (event->spontaneous())
        return;
    QList<int> sizes = Splitter2->sizes();
    const int total = sizes.value(0) + sizes.value(1) + sizes.value(2);
    // At a height of 483 and a frame width of 1 this gives (483 - 100) / 3 = 127, plus 2 = 129.
    // The contents get what remains, but ask for at least 100.
    const int description
        = std::max(24, (height() - kListHeight) / 3 + RichViewEdit2->frameWidth() * 2);
    const int list = kListHeight;
    Splitter2->setSizes({ description, std::max(100, total - description - list), list });
}

void TSheetPrp::closeEvent(QCloseEvent *event)
{
    // Closing need not take the focus from a field first, so what was typed last is committed
    // here. A window that is not visible commits nothing, and the close goes on whatever Transfer
    // returns.
    if (!Closing && isVisible())
        Transfer(true);
    TPropertyFrm::closeEvent(event);
}
