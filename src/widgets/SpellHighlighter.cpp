#include "widgets/SpellHighlighter.h"

#include "platform/DialogService.h"
#include "platform/SpellChecker.h"

#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <climits>

namespace {

// One slice of the background check; short enough that a keystroke waiting behind it is not felt.
constexpr qint64 kSliceMs = 8;
// An edit touching more blocks than this (a paste, an undo of a large cut) is checked in slices.
constexpr int kBlocksAtOnce = 64;

/** Fonts whose letters are pictures or signs, never words of a language. */
bool isSymbolFont(const QTextCharFormat &format)
{
    static const QStringList symbolFonts = { QStringLiteral("Symbol"), QStringLiteral("Wingdings"),
        QStringLiteral("Wingdings 2"), QStringLiteral("Wingdings 3"), QStringLiteral("Webdings"),
        QStringLiteral("Marlett"), QStringLiteral("MT Extra"), QStringLiteral("ZapfDingbats"),
        QStringLiteral("Zapf Dingbats"), QStringLiteral("Dingbats"), QStringLiteral("OpenSymbol"),
        QStringLiteral("MS Reference Specialty"), QStringLiteral("Monotype Sorts") };
    const QStringList families = format.fontFamilies().toStringList();
    return !families.isEmpty() && symbolFonts.contains(families.first(), Qt::CaseInsensitive);
}

/**
 * Whether the blank-delimited run of text around [start, end) is a web or mail address or a
 * host name (a dot between two letters or digits).
 */
bool inAddress(const QString &text, qsizetype start, qsizetype end)
{
    while (start > 0 && !text.at(start - 1).isSpace())
        --start;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    const QStringView token = QStringView(text).mid(start, end - start);
    if (token.contains(u"://") || token.startsWith(u"www.", Qt::CaseInsensitive)
        || token.contains(u'@'))
        return true;
    for (qsizetype i = 1; i + 1 < token.size(); ++i) {
        if (token.at(i) == u'.' && token.at(i - 1).isLetterOrNumber()
            && token.at(i + 1).isLetterOrNumber())
            return true;
    }
    return false;
}

/** Words that no dictionary holds: numbers, host names, abbreviations with dots, identifiers. */
bool isCheckable(QStringView word)
{
    bool letter = false;
    for (const QChar c : word) {
        if (c.isDigit() || c == u'.' || c == u'_')
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextEdit *editor)
    : QObject(editor)
    , m_editor(editor)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SpellHighlighter::slice);
    connect(&SpellChecker::instance(), &SpellChecker::changed, this, &SpellHighlighter::recheckAll);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &SpellHighlighter::caretMoved);
    followDocument();
}

QTextCharFormat SpellHighlighter::markFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void SpellHighlighter::followDocument()
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = m_editor->document();
    connect(m_document, &QTextDocument::contentsChange, this, &SpellHighlighter::contentsChanged);
    recheckAll();
}

void SpellHighlighter::recheckAll()
{
    m_generation = m_generation == INT_MAX ? 1 : m_generation + 1;
    m_typingEnd = -1;
    m_scanFrom = 0;
    checkVisible();
    m_timer.start();
}

void SpellHighlighter::scheduleFrom(int position)
{
    m_scanFrom = m_timer.isActive() ? std::min(m_scanFrom, position) : position;
    m_timer.start();
}

void SpellHighlighter::contentsChanged(int position, int removed, int added)
{
    if (m_timer.isActive() && position < m_scanFrom)
        m_scanFrom = std::max(position, m_scanFrom + added - removed);
    // Typing a letter at the end of a word, or rubbing one out there: the word is not finished.
    const int caret = m_editor->textCursor().position();
    m_typingEnd = -1;
    if (removed == 0 && added == 1 && caret == position + 1
        && m_document->characterAt(position).isLetter())
        m_typingEnd = position + 1;
    else if (removed == 1 && added == 0 && caret == position && position > 0
        && m_document->characterAt(position - 1).isLetter())
        m_typingEnd = position;

    const QTextBlock first = m_document->findBlock(position);
    QTextBlock last = m_document->findBlock(position + added);
    if (!last.isValid())
        last = m_document->lastBlock();
    if (!first.isValid())
        return;
    if (last.blockNumber() - first.blockNumber() < kBlocksAtOnce) {
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            checkBlock(b);
            if (b == last)
                break;
        }
        return;
    }
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        b.setUserState(-1);
        if (b == last)
            break;
    }
    // The document tells of a change before its layout has taken it in (tables and frames are
    // laid out apart), so nothing is laid out from here: the next slice checks the visible part
    // first, as soon as the event loop turns.
    scheduleFrom(position);
}

void SpellHighlighter::caretMoved()
{
    if (m_document != m_editor->document()) {
        // The editor is changing documents; followDocument() comes next.
        m_typingEnd = -1;
        return;
    }
    if (m_typingEnd < 0 || m_editor->textCursor().position() == m_typingEnd)
        return;
    const QTextBlock block = m_document->findBlock(m_typingEnd);
    m_typingEnd = -1;
    if (block.isValid())
        checkBlock(block);
}

void SpellHighlighter::checkVisible()
{
    if (!m_document || m_document != m_editor->document())
        return;
    // At the top the first block is the first shown; a hit test there would land in the margin,
    // which a document only partly laid out answers with a block further on.
    const int top = m_editor->verticalScrollBar()->value();
    const int inset = int(m_document->documentMargin()) + 1;
    QTextBlock block = top == 0 ? m_document->begin()
                                : m_editor->cursorForPosition(QPoint(inset, inset)).block();
    if (!block.isValid())
        block = m_document->begin();
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    const qreal bottom = top + m_editor->viewport()->height();
    for (int count = 0; block.isValid(); block = block.next(), ++count) {
        const QRectF area = layout->blockBoundingRect(block);
        // Without a page (never shown) nothing is laid out: a screenful of blocks will do.
        if (area.isNull() ? count >= kBlocksAtOnce : area.top() > bottom)
            break;
        if (block.userState() != m_generation)
            checkBlock(block);
    }
}

void SpellHighlighter::slice()
{
    if (!m_document || m_document != m_editor->document())
        return;
    QElapsedTimer clock;
    clock.start();
    checkVisible();
    QTextBlock block = m_document->findBlock(m_scanFrom);
    while (block.isValid() && clock.elapsed() < kSliceMs) {
        if (block.userState() != m_generation)
            checkBlock(block);
        block = block.next();
    }
    if (block.isValid()) {
        m_scanFrom = block.position();
        m_timer.start();
    }
}

void SpellHighlighter::finish()
{
    while (m_timer.isActive()) {
        m_timer.stop();
        slice();
    }
}

void SpellHighlighter::checkBlock(const QTextBlock &block)
{
    QTextBlock b = block;
    b.setUserState(m_generation);
    const QList<QTextLayout::FormatRange> marks = misspelt(block);
    QTextLayout *layout = block.layout();
    if (layout->formats() == marks)
        return;
    layout->setFormats(marks);
    // Lays the block out again with its marks; inside an edit this joins the edit's own change.
    m_document->markContentsDirty(block.position(), block.length());
}

QList<QTextLayout::FormatRange> SpellHighlighter::misspelt(const QTextBlock &block) const
{
    QList<QTextLayout::FormatRange> marks;
    SpellChecker &checker = SpellChecker::instance();
    const QString text = block.text();
    // Without a dictionary every word would look wrong: nothing is judged.
    if (text.isEmpty() || !checker.isEnabled() || checker.language().isEmpty())
        return marks;

    // The runs whose words are not language: links and symbol fonts.
    struct Run
    {
        int end;
        bool skip;
    };
    QList<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QTextCharFormat format = f.charFormat();
        runs.append({ f.position() - block.position() + f.length(),
            format.isAnchor() || isSymbolFont(format) });
    }
    qsizetype run = 0;
    const QTextCharFormat mark = markFormat();
    const int typedEnd = m_typingEnd - block.position();

    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = -1;
    for (qsizetype pos = 0; pos >= 0; pos = finder.toNextBoundary()) {
        const auto reasons = finder.boundaryReasons();
        if ((reasons & QTextBoundaryFinder::EndOfItem) && start >= 0) {
            const QStringView word = QStringView(text).mid(start, pos - start);
            while (run < runs.size() && runs.at(run).end <= start)
                ++run;
            const bool skip = (run < runs.size() && runs.at(run).skip) || pos == typedEnd
                || !isCheckable(word) || inAddress(text, start, pos);
            if (!skip && !checker.isCorrect(word.toString()))
                marks.append({ int(start), int(pos - start), mark });
            start = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = pos;
    }
    return marks;
}

QTextLayout::FormatRange SpellHighlighter::markAt(int position) const
{
    if (!m_document)
        return {};
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return {};
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        if (offset >= r.start && offset <= r.start + r.length)
            return { r.start + block.position(), r.length, r.format };
    }
    return {};
}

void SpellHighlighter::addWordActions(QMenu *menu, int position, QAction *before)
{
    const QTextLayout::FormatRange mark = markAt(position);
    if (mark.length <= 0)
        return;
    // A cursor follows edits made while the menu is open; a word that changed is left alone.
    QTextCursor word(m_document);
    word.setPosition(mark.start);
    word.setPosition(mark.start + mark.length, QTextCursor::KeepAnchor);
    const QString text = word.selectedText();
    auto add = [&](const QString &caption, const char *name) {
        auto *action = new QAction(caption, menu);
        action->setObjectName(QLatin1String(name));
        menu->insertAction(before, action);
        return action;
    };
    SpellChecker &checker = SpellChecker::instance();
    for (const QString &suggestion : checker.suggestions(text)) {
        QAction *action = add(suggestion, "MI_Suggestion");
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
        connect(action, &QAction::triggered, this, [word, text, suggestion]() mutable {
            if (word.selectedText() != text)
                return;
            // The replacement takes the format of the word's first letter.
            QTextCursor first(word.document());
            first.setPosition(word.selectionStart() + 1);
            const QTextCharFormat format = first.charFormat();
            word.beginEditBlock();
            word.insertText(suggestion, format);
            word.endEditBlock();
        });
    }
    connect(add(tr("&Ignore All"), "MI_IgnoreAll"), &QAction::triggered, this,
        [text] { SpellChecker::instance().ignoreAll(text); });
    connect(add(tr("&Add to Dictionary"), "MI_AddToDictionary"), &QAction::triggered, this,
        [this, text] {
            if (!SpellChecker::instance().addToPersonal(text))
                DialogService::error(m_editor,
                    tr("The word \"%1\" is accepted for now but could not be written to the "
                       "personal word list %2.")
                        .arg(text, SpellChecker::personalListFile()));
        });
    menu->insertSeparator(before);
}

void SpellHighlighter::addSettingActions(QMenu *menu)
{
    SpellChecker &checker = SpellChecker::instance();
    menu->addSeparator();
    QAction *check = menu->addAction(tr("Check &Spelling"));
    check->setObjectName(QStringLiteral("MI_CheckSpelling"));
    check->setCheckable(true);
    check->setChecked(checker.isEnabled());
    connect(check, &QAction::toggled, &checker, &SpellChecker::setEnabled);

    QMenu *languages = menu->addMenu(tr("&Language"));
    languages->setObjectName(QStringLiteral("MI_Language"));
    auto *group = new QActionGroup(languages);
    const QString current = checker.language();
    for (const QString &name : checker.languages()) {
        const QLocale locale(name);
        QString caption = name;
        if (locale.language() != QLocale::C)
            caption = QStringLiteral("%1 (%2), %3")
                          .arg(QLocale::languageToString(locale.language()),
                              QLocale::territoryToString(locale.territory()), name);
        QAction *action = languages->addAction(caption);
        action->setData(name);
        action->setCheckable(true);
        action->setChecked(name == current);
        group->addAction(action);
        connect(action, &QAction::triggered, &checker,
            [name] { SpellChecker::instance().setLanguage(name); });
    }
    languages->setEnabled(!languages->isEmpty());
}
