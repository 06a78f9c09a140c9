/*
 * Creates one shared set of editor commands as QActions and routes each to the editor that had the
 * focus last. make() builds an action and wires its trigger to a lambda that calls the matching
 * RichEdit function on m_current; menus and tool bars hand out these same actions, so a state set
 * once shows everywhere. setCurrentEditor() follows the focus and subscribes to the new editor's
 * signals. Those signals, the clipboard and each finished command lead to updateStates(), which
 * copies the editor's state into the enabled and checked flags.
 */
#include "widgets/TrvActionsResource.h"

#include "widgets/EditorDialogs.h"
#include "widgets/RichEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Drops the mnemonic sign, spaces and dots and keeps the case of the rest. The text is the
// translated caption, so rewording a caption also changes the object name by which the action can
// be found.
QString objectNameOf(const QString &text)
{
    // "Insert Column &Left" -> "rvActionInsertColumnLeft"
    QString name = QStringLiteral("rvAction");
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            name += c;
    }
    return name;
}

/**
 * A drawn stand-in where the desktop's icon theme lacks an icon, so that the tool bars stay
 * small: the letter or sign word processors show for the command.
 */
QIcon glyphIcon(const QString &glyph, const QFont &style, Qt::Alignment align = Qt::AlignHCenter)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = style;
    // Longer texts such as "12:00" (5 characters) take 11 pixels to fit the width of 32; a single
    // sign such as "B" takes 24.
    f.setPixelSize(glyph.size() > 2 ? 11 : 24);
    p.setFont(f);
    p.setPen(QApplication::palette().color(QPalette::ButtonText));
    const int inset = align == Qt::AlignHCenter ? 0 : 3;
    p.drawText(pixmap.rect().adjusted(inset, 0, -inset, 0), align | Qt::AlignVCenter, glyph);
    return QIcon(pixmap);
}

// Commands not listed here get a null icon, with which a tool button shows its text instead. The
// three alignment icons are one sign drawn at the left, centre or right.
QIcon fallbackIcon(TrvActionsResource::Action a)
{
    using A = TrvActionsResource;
    QFont plain;
    QFont bold;
    bold.setBold(true);
    QFont italic = bold;
    italic.setItalic(true);
    QFont underline = bold;
    underline.setUnderline(true);
    switch (a) {
    case A::Timestamp:
        return glyphIcon(QStringLiteral("12:00"), plain);
    case A::Bold:
        return glyphIcon(QStringLiteral("B"), bold);
    case A::Italic:
        return glyphIcon(QStringLiteral("I"), italic);
    case A::Underline:
        return glyphIcon(QStringLiteral("U"), underline);
    case A::Font:
        return glyphIcon(QStringLiteral("A"), plain);
    case A::AlignLeft:
        return glyphIcon(QStringLiteral("\u2261"), bold, Qt::AlignLeft);
    case A::AlignCenter:
        return glyphIcon(QStringLiteral("\u2261"), bold);
    case A::AlignRight:
        return glyphIcon(QStringLiteral("\u2261"), bold, Qt::AlignRight);
    case A::Replace:
        return glyphIcon(QStringLiteral("a\u2192b"), plain);
    case A::Undo:
        return glyphIcon(QStringLiteral("\u21B6"), bold);
    case A::Redo:
        return glyphIcon(QStringLiteral("\u21B7"), bold);
    case A::Picture:
        return glyphIcon(QStringLiteral("\u25A3"), plain);
    case A::InsertTable:
        return glyphIcon(QStringLiteral("\u229E"), plain);
    case A::Find:
        return glyphIcon(QStringLiteral("?"), bold);
    case A::PrintPreview:
        return glyphIcon(QStringLiteral("\u25A1"), bold);
    case A::Print:
        return glyphIcon(QStringLiteral("P"), plain);
    default:
        return {};
    }
}

} // namespace

TrvActionsResource &TrvActionsResource::instance()
{
    // The object is a child of qApp and is deleted with it. The QPointer then reads null, so a
    // call under a later QApplication builds a new set instead of returning a dangling reference.
    // A QApplication must exist before the first call.
    static QPointer<TrvActionsResource> resource;
    if (!resource)
        resource = new TrvActionsResource;
    return *resource;
}

// Creates one action and stores it under its enum value. The theme's icon is preferred;
// fallbackIcon() steps in for a null name or a theme without it. run gets the editor current at
// the time of the trigger.
void TrvActionsResource::make(Action which, const QString &text, const QKeySequence &shortcut,
    const char *icon, std::function<void(RichEdit &, bool)> run, bool checkable)
{
    auto *a = new QAction(text, this);
    a->setObjectName(objectNameOf(text));
    a->setShortcut(shortcut);
    a->setCheckable(checkable);
    const QIcon themed = icon ? QIcon::fromTheme(QLatin1String(icon)) : QIcon();
    a->setIcon(themed.isNull() ? fallbackIcon(which) : themed);
    connect(a, &QAction::triggered, this, [this, run = std::move(run)](bool checked) {
        if (m_current) {
            run(*m_current, checked);
            // A click flips a checkable action by itself, whatever the command did. Reading the
            // editor again puts the tick right, without relying on the command to cause one of the
            // watched signals.
            updateStates();
        }
    });
    m_actions[which] = a;
}

TrvActionsResource::TrvActionsResource()
    : QObject(qApp)
{
    using E = RichEdit;
    const QKeySequence none;
    make(Undo, tr("&Undo"), QKeySequence(tr("Ctrl+Z")), "edit-undo", [](E &e, bool) { e.undo(); });
    make(Redo, tr("&Redo"), QKeySequence(tr("Ctrl+Y")), "edit-redo", [](E &e, bool) { e.redo(); });
    make(Cut, tr("Cu&t"), QKeySequence(tr("Ctrl+X")), "edit-cut", [](E &e, bool) { e.cut(); });
    make(Copy, tr("&Copy"), QKeySequence(tr("Ctrl+C")), "edit-copy", [](E &e, bool) { e.copy(); });
    make(Paste, tr("&Paste"), QKeySequence(tr("Ctrl+V")), "edit-paste",
        [](E &e, bool) { e.paste(); });
    make(
        PasteSpecial, tr("Paste &Special..."), none, nullptr, [](E &e, bool) { e.pasteSpecial(); });
    make(SelectAll, tr("Select &All"), QKeySequence(tr("Ctrl+A")), "edit-select-all",
        [](E &e, bool) { e.selectAll(); });
    make(Timestamp, tr("Add &Timestamp"), QKeySequence(tr("Ctrl+T")), "x-office-calendar",
        [](E &e, bool) { e.insertTimestamp(); });
    make(Find, tr("&Find..."), QKeySequence(tr("Ctrl+F")), "edit-find",
        [](E &e, bool) { e.find(); });
    make(FindNext, tr("Find &Next"), QKeySequence(tr("F3")), nullptr,
        [](E &e, bool) { e.findNext(); });
    make(Replace, tr("&Replace..."), QKeySequence(tr("Ctrl+H")), "edit-find-replace",
        [](E &e, bool) { e.replace(); });
    make(Symbol, tr("&Symbol..."), none, nullptr, [](E &e, bool) { e.insertSymbol(); });
    make(Picture, tr("&Picture..."), none, "insert-image",
        [](E &e, bool) { e.insertPictureFile(); });
    // Word wrap and grid lines take the checked state, which triggered() sends after the flip, as
    // the wanted value. The other checkable commands ignore it: "Align Left" clicked while ticked
    // sets left alignment again, and updateStates() restores the tick.
    make(
        WordWrap, tr("&Word Wrap"), none, nullptr, [](E &e, bool on) { e.setWordWrap(on); }, true);
    make(BrowseUrl, tr("&Browse URL"), none, nullptr, [](E &e, bool) { e.browseUrl(); });
    make(JumpToLabel, tr("&Jump to label"), QKeySequence(tr("F5")), nullptr,
        [](E &e, bool) { emit e.jumpToLabelRequested(); });
    make(DecreaseIndent, tr("&Decrease Indent"), none, "format-indent-less",
        [](E &e, bool) { e.decreaseIndent(); });
    make(IncreaseIndent, tr("&Increase Indent"), none, "format-indent-more",
        [](E &e, bool) { e.increaseIndent(); });
    make(
        Bold, tr("&Bold"), QKeySequence(tr("Ctrl+B")), "format-text-bold",
        [](E &e, bool) { e.toggleBold(); }, true);
    make(
        Italic, tr("&Italic"), QKeySequence(tr("Ctrl+I")), "format-text-italic",
        [](E &e, bool) { e.toggleItalic(); }, true);
    make(
        Underline, tr("&Underline"), QKeySequence(tr("Ctrl+U")), "format-text-underline",
        [](E &e, bool) { e.toggleUnderline(); }, true);
    make(
        Font, tr("&Font..."), none, "preferences-desktop-font", [](E &e, bool) { e.chooseFont(); });
    // AlignAbsolute keeps left meaning left in right-to-left paragraphs, where Qt otherwise
    // mirrors AlignLeft and AlignRight.
    make(
        AlignLeft, tr("Align &Left"), none, "format-justify-left",
        [](E &e, bool) { e.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); }, true);
    make(
        AlignCenter, tr("Align &Center"), none, "format-justify-center",
        [](E &e, bool) { e.setAlignment(Qt::AlignHCenter); }, true);
    make(
        AlignRight, tr("Align &Right"), none, "format-justify-right",
        [](E &e, bool) { e.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); }, true);
    make(
        Bullets, tr("&Bullets"), none, "format-list-unordered",
        [](E &e, bool) { e.toggleList(false); }, true);
    make(
        Numbering, tr("&Numbering"), none, "format-list-ordered",
        [](E &e, bool) { e.toggleList(true); }, true);
    make(PrintPreview, tr("P&rint Preview..."), none, "document-print-preview",
        [](E &e, bool) { e.printPreview(); });
    make(Print, tr("&Print..."), QKeySequence(tr("Ctrl+P")), "document-print",
        [](E &e, bool) { e.print(); });

    make(InsertTable, tr("&Insert Table..."), none, "insert-table",
        [](E &e, bool) { e.insertTableDialog(); });
    make(InsertColumnLeft, tr("Insert Column &Left"), none, nullptr,
        [](E &e, bool) { e.insertColumns(false); });
    make(InsertColumnRight, tr("Insert Column &Right"), none, nullptr,
        [](E &e, bool) { e.insertColumns(true); });
    make(InsertRowAbove, tr("Insert Row &Above"), none, nullptr,
        [](E &e, bool) { e.insertRows(false); });
    make(InsertRowBelow, tr("Insert Row &Below"), none, nullptr,
        [](E &e, bool) { e.insertRows(true); });
    make(MergeCells, tr("&Merge Cells"), none, nullptr, [](E &e, bool) { e.mergeCells(); });
    make(TableProperties, tr("Table &Properties..."), none, nullptr,
        [](E &e, bool) { e.tablePropertiesDialog(); });
    make(SelectCell, tr("Select C&ell"), none, nullptr, [](E &e, bool) { e.selectCell(); });
    make(
        SelectColumns, tr("Select Col&umns"), none, nullptr, [](E &e, bool) { e.selectColumns(); });
    make(
        SplitCells, tr("&Split Cells..."), none, nullptr, [](E &e, bool) { e.splitCellsDialog(); });
    make(
        ShowGridLines, tr("Show &Grid Lines"), none, nullptr,
        [](E &e, bool on) { e.setGridLinesShown(on); }, true);
    make(AllBorders, tr("&All Borders"), none, nullptr,
        [](E &e, bool) { e.setCellBorders(E::Border::All); });
    make(BottomBorder, tr("&Bottom Border"), none, nullptr,
        [](E &e, bool) { e.setCellBorders(E::Border::Bottom); });
    make(LeftBorder, tr("&Left Border"), none, nullptr,
        [](E &e, bool) { e.setCellBorders(E::Border::Left); });
    make(NoBorders, tr("&No Borders"), none, nullptr,
        [](E &e, bool) { e.setCellBorders(E::Border::None); });
    make(RightBorder, tr("&Right Border"), none, nullptr,
        [](E &e, bool) { e.setCellBorders(E::Border::Right); });
    make(TopBorder, tr("&Top Border"), none, nullptr,
        [](E &e, bool) { e.setCellBorders(E::Border::Top); });
    make(
        AlignCellBottom, tr("Align Cell To The &Bottom"), none, nullptr,
        [](E &e, bool) { e.setCellVerticalAlignment(QTextCharFormat::AlignBottom); }, true);
    make(
        AlignCellDefault, tr("&Default Cell Vertical Alignment"), none, nullptr,
        [](E &e, bool) { e.setCellVerticalAlignment(QTextCharFormat::AlignNormal); }, true);
    make(
        AlignCellMiddle, tr("Align Cell To The &Middle"), none, nullptr,
        [](E &e, bool) { e.setCellVerticalAlignment(QTextCharFormat::AlignMiddle); }, true);
    make(
        AlignCellTop, tr("Align Cell To The &Top"), none, nullptr,
        [](E &e, bool) { e.setCellVerticalAlignment(QTextCharFormat::AlignTop); }, true);
    make(
        DeleteColumns, tr("Delete &Columns"), none, nullptr, [](E &e, bool) { e.deleteColumns(); });
    make(DeleteRows, tr("Delete R&ows"), none, nullptr, [](E &e, bool) { e.deleteRows(); });
    make(DeleteTable, tr("&Delete Table"), none, nullptr, [](E &e, bool) { e.deleteTable(); });

    // The editor with the focus is the one the actions act on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The focus may sit in a child of the editor, so the search climbs the parents. When it
        // finds no editor, or now is null because the application lost the focus, the current
        // editor stays: a command from a tool bar or menu still acts on the text edited last.
        for (QWidget *w = now; w; w = w->parentWidget()) {
            if (auto *editor = qobject_cast<RichEdit *>(w)) {
                setCurrentEditor(editor);
                return;
            }
        }
    });
    // canPaste() depends on the clipboard, which can change without any signal from the editor.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
        &TrvActionsResource::updateStates);
    // Has to come after the last make(), because updateStates() dereferences the entries of
    // m_actions. No editor is current yet, so the set starts disabled and unticked.
    updateStates();
}

// Maps enum values to the shared actions in the given order. ActionCount is no action and becomes
// null, which the context menu reads as a separator; the tool bar lists leave it out, as they go
// straight to addActions().
QList<QAction *> TrvActionsResource::actions(const QList<Action> &which) const
{
    QList<QAction *> out;
    for (const Action a : which)
        out << (a == ActionCount ? nullptr : m_actions[a]);
    return out;
}

void TrvActionsResource::setCurrentEditor(RichEdit *editor)
{
    if (editor == m_current)
        return;
    // The old editor may live on when the focus moves, and its signals would go on calling
    // updateStates() although it is no longer current.
    for (const auto &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_current = editor;
    if (editor) {
        auto update = [this] { updateStates(); };
        m_watch << connect(editor, &QTextEdit::undoAvailable, this, update)
                << connect(editor, &QTextEdit::redoAvailable, this, update)
                << connect(editor, &QTextEdit::copyAvailable, this, update)
                << connect(editor, &QTextEdit::currentCharFormatChanged, this, update)
                << connect(editor, &QTextEdit::cursorPositionChanged, this, update)
                << connect(editor, &QTextEdit::selectionChanged, this, update)
                << connect(editor, &QObject::destroyed, this, [this] {
                       // A widget announces its end from ~QWidget, when it is no longer a
                       // RichEdit: forget it without reading it as one.
                       m_current.clear();
                       for (const auto &c : std::as_const(m_watch))
                           disconnect(c);
                       m_watch.clear();
                       updateStates();
                   });
    }
    updateStates();
}

// Prepares an editor for the shared set without making it current; the focus does that.
// addAction() takes no ownership, so the actions outlive the editor.
void TrvActionsResource::attach(RichEdit *editor)
{
    for (QAction *a : m_actions) {
        // A QAction's shortcut works only through a widget the action was added to. Actions
        // without one are reached through menus and tool bars and need no such tie.
        if (!a->shortcut().isEmpty())
            editor->addAction(a);
    }
    editor->setContextActions(contextEditActions(), contextTableActions());
}

QList<QAction *> TrvActionsResource::contextEditActions(bool withIndents) const
{
    constexpr Action sep = ActionCount;
    QList<Action> list { Undo, Redo, sep, Cut, Copy, Paste, PasteSpecial, sep, Timestamp, sep, Find,
        FindNext, Replace, sep, Symbol, Picture, sep, WordWrap, BrowseUrl, JumpToLabel };
    if (withIndents)
        list << sep << DecreaseIndent << IncreaseIndent;
    return actions(list);
}

QList<QAction *> TrvActionsResource::contextTableActions() const
{
    constexpr Action sep = ActionCount;
    return actions({ InsertTable, sep, InsertColumnLeft, InsertColumnRight, InsertRowAbove,
        InsertRowBelow, sep, MergeCells, TableProperties, SelectCell, SelectColumns, SplitCells,
        sep, ShowGridLines, sep, AllBorders, BottomBorder, LeftBorder, NoBorders, RightBorder,
        TopBorder, sep, AlignCellBottom, AlignCellDefault, AlignCellMiddle, AlignCellTop, sep,
        DeleteColumns, DeleteRows, DeleteTable });
}

QToolBar *TrvActionsResource::createFormattingToolBar(QWidget *parent) const
{
    auto *bar = new QToolBar(tr("Formatting"), parent);
    // The object name stays untranslated, unlike the title, because QMainWindow::saveState() and
    // restoreState() recognise a bar by it.
    bar->setObjectName(QStringLiteral("Formatting"));
    bar->addActions(
        actions({ Timestamp, Bold, Italic, Underline, Font, AlignLeft, AlignCenter, AlignRight }));
    return bar;
}

QToolBar *TrvActionsResource::createMainToolBar(QWidget *parent, QAction *help) const
{
    auto *bar = new QToolBar(tr("Main"), parent);
    bar->setObjectName(QStringLiteral("Main"));
    bar->addActions(actions({ Replace, Undo, Redo, Picture }));
    // "Insert Table..." opens its dialog; its arrow drops down a grid to pick the size.
    auto *tableButton = new QToolButton(bar);
    tableButton->setObjectName(QStringLiteral("btnInsertTable"));
    // The default action lends the button its icon, trigger and enabled state, so updateStates()
    // governs it like the other buttons.
    tableButton->setDefaultAction(m_actions[InsertTable]);
    tableButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(tableButton);
    auto *picker = new TableSizePicker(menu);
    auto *pickerAction = new QWidgetAction(menu);
    pickerAction->setDefaultWidget(picker);
    menu->addAction(pickerAction);
    tableButton->setMenu(menu);
    // The menu is the context object, so the connection ends with it. A signal from an embedded
    // widget does not close the menu, so that happens here. This path bypasses make(), hence its
    // own test for a current editor.
    connect(picker, &TableSizePicker::picked, menu, [this, menu](int rows, int columns) {
        menu->close();
        if (m_current)
            m_current->insertTable(rows, columns);
    });
    bar->addWidget(tableButton);
    bar->addActions(actions({ Find, PrintPreview, Print }));
    if (help)
        bar->addAction(help);
    return bar;
}

// Goes from general to specific: first everything is enabled, then the later lines narrow single
// actions, so a new action that needs a writable editor or a table has to join the matching group.
// On a read-only editor Select All, Find, Find Next, Word Wrap, Jump to label, both print commands
// and grid lines stay enabled; Copy still needs a selection and Browse URL a link.
void TrvActionsResource::updateStates()
{
    RichEdit *e = m_current;
    for (QAction *a : m_actions)
        a->setEnabled(e != nullptr);
    if (!e) {
        for (QAction *a : m_actions)
            a->setChecked(false);
        return;
    }
    const QTextCursor c = e->textCursor();
    const QTextDocument *doc = e->document();
    const bool editable = !e->isReadOnly();
    const bool selection = c.hasSelection();
    const QTextCharFormat chr = e->currentCharFormat();
    m_actions[Undo]->setEnabled(editable && doc->isUndoAvailable());
    m_actions[Redo]->setEnabled(editable && doc->isRedoAvailable());
    m_actions[Cut]->setEnabled(editable && selection);
    m_actions[Copy]->setEnabled(selection);
    m_actions[Paste]->setEnabled(editable && e->canPaste());
    m_actions[PasteSpecial]->setEnabled(editable && e->canPaste());
    m_actions[BrowseUrl]->setEnabled(!e->linkAtCaret().isEmpty());
    m_actions[IncreaseIndent]->setEnabled(editable && e->canIncreaseIndent());
    m_actions[DecreaseIndent]->setEnabled(editable && e->canDecreaseIndent());
    // setChecked() sends toggled() but not triggered(), and make() connects only the latter, so
    // showing a state here does not run the command.
    m_actions[WordWrap]->setChecked(e->wordWrap());
    // Heavier weights count too: Black (900) ticks the action, while DemiBold (600) does not reach
    // Bold (700).
    m_actions[Bold]->setChecked(chr.fontWeight() >= QFont::Bold);
    m_actions[Italic]->setChecked(chr.fontItalic());
    m_actions[Underline]->setChecked(chr.fontUnderline());
    const Qt::Alignment align = c.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    m_actions[AlignCenter]->setChecked(align & Qt::AlignHCenter);
    m_actions[AlignRight]->setChecked((align & Qt::AlignRight) != 0);
    // Left is what remains when neither centre nor right is set, so a justified paragraph ticks
    // Align Left.
    m_actions[AlignLeft]->setChecked(!(align & (Qt::AlignHCenter | Qt::AlignRight)));
    const QTextList *list = c.block().textList();
    // Qt's list styles are negative numbers: ListDisc -1, ListCircle -2, ListSquare -3,
    // ListDecimal -4. The bullet styles are thus the range -3 to -1, and a list of another style,
    // such as -4, counts as numbered.
    const bool bullets = list && list->format().style() >= QTextListFormat::ListSquare
        && list->format().style() <= QTextListFormat::ListDisc;
    m_actions[Bullets]->setChecked(list && bullets);
    m_actions[Numbering]->setChecked(list && !bullets);

    QTextTable *table = e->currentTable();
    // Commands that need the caret in a table. InsertTable is absent because it also works outside
    // one, and ShowGridLines because it stays enabled even for a read-only editor.
    for (const Action a : { InsertColumnLeft, InsertColumnRight, InsertRowAbove, InsertRowBelow,
             TableProperties, SelectCell, SelectColumns, AllBorders, BottomBorder, LeftBorder,
             NoBorders, RightBorder, TopBorder, AlignCellBottom, AlignCellDefault, AlignCellMiddle,
             AlignCellTop, DeleteColumns, DeleteRows, DeleteTable })
        m_actions[a]->setEnabled(editable && table);
    m_actions[MergeCells]->setEnabled(editable && e->canMergeCells());
    m_actions[SplitCells]->setEnabled(editable && e->canSplitCell());
    m_actions[ShowGridLines]->setChecked(e->gridLinesShown());
    // cellAt() is asked only with a table at hand. AlignNormal is a mere filler outside one: the
    // four lines below test table as well, so the default alignment is not ticked there.
    const QTextCharFormat::VerticalAlignment v
        = table ? table->cellAt(c).format().verticalAlignment() : QTextCharFormat::AlignNormal;
    m_actions[AlignCellBottom]->setChecked(table && v == QTextCharFormat::AlignBottom);
    m_actions[AlignCellMiddle]->setChecked(table && v == QTextCharFormat::AlignMiddle);
    m_actions[AlignCellTop]->setChecked(table && v == QTextCharFormat::AlignTop);
    m_actions[AlignCellDefault]->setChecked(table && v == QTextCharFormat::AlignNormal);
    for (const Action a : { Timestamp, Symbol, Picture, Bold, Italic, Underline, Font, AlignLeft,
             AlignCenter, AlignRight, Bullets, Numbering, Replace, InsertTable })
        m_actions[a]->setEnabled(editable);
}
