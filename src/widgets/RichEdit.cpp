/*
 * Implements a rich-text editor on top of QTextEdit whose content goes in and out as RTF through
 * the RichText layer. Loading fills a new document off screen and swaps it in, after which the
 * change signal and the spelling marks are attached again, because both follow one particular
 * document. Typing, pastes, drops and commands edit that document, and its contentsChange signal
 * is passed on to the host as storedTextChanged. List levels are separate QTextList objects tied
 * together by a shared key, and the table commands work on a cell range taken from the caret or
 * the selection. Grid lines are painted over the finished text and do not enter the document.
 */
#include "widgets/RichEdit.h"

#include "platform/DialogService.h"
#include "platform/RichText.h"
#include "platform/RtfList.h"
#include "platform/RtfReader.h"
#include "platform/ShellService.h"
#include "widgets/EditorDialogs.h"
#include "widgets/SpellHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {

// The clock is one function-local static shared by all editors of the process. While it is empty,
// insertTimestamp takes the system time.
std::function<QDateTime()> &timestampClock()
{
    static std::function<QDateTime()> c;
    return c;
}

// In order of preference: rtfOf takes the first of these names the data offers.
const char *const kRtfFormats[] = { "text/rtf", "application/rtf", "text/richtext" };

/** The RTF bytes of the clipboard or a drop, if it carries RTF. */
QByteArray rtfOf(const QMimeData *data)
{
    for (const char *f : kRtfFormats) {
        if (data->hasFormat(QLatin1String(f)))
            return data->data(QLatin1String(f));
    }
    // An empty array stands for "no RTF", so callers test isEmpty() and go on to the other
    // formats.
    return {};
}

/** The next list key no list of the document uses yet. */
int freshListKey(const QTextDocument *doc)
{
    // Starting from 0 makes the first key of a document without lists 1; with keys 2 and 5 in use
    // the result is 6. The walk visits the blocks of the whole document, so the cost grows with
    // its length.
    int key = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (const QTextList *l = b.textList())
            key = std::max(key, RtfList::keyOf(l));
    }
    return key + 1;
}

/** The list items among the cursor's blocks draw their markers in the format of their text. */
void matchMarkers(const QTextCursor &cursor)
{
    // Qt draws a list marker in the block's character format, not in that of the text, so the two
    // have to be brought in line after an item joins a list. Blocks outside a list are skipped,
    // which is why callers run this after the list was created or joined.
    const QTextDocument *doc = cursor.document();
    for (QTextBlock b = doc->findBlock(cursor.selectionStart());
         b.isValid() && b.position() <= cursor.selectionEnd(); b = b.next()) {
        if (!b.textList())
            continue;
        const QTextCharFormat f = RtfList::markerFormat(b);
        // Setting an equal format again would still count as an edit, so only a difference is
        // written.
        if (f != b.charFormat())
            QTextCursor(b).setBlockCharFormat(f);
    }
}

} // namespace

RichEdit::RichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("RichViewEdit1"));
    setAcceptRichText(true);
    setTabChangesFocus(false);
    // Margins of 0.13 cm to the left and right, as the ruler shows them.
    document()->setDocumentMargin(0.13 / 2.54 * logicalDpiX());
    // Tab stops every 1.27 cm.
    QTextOption option = document()->defaultTextOption();
    // 1.27 cm is half an inch, so at 96 dpi a stop falls every 48 pixels. The option is a copy and
    // takes effect only when it is given back to the document.
    option.setTabStopDistance(1.27 / 2.54 * logicalDpiX());
    document()->setDefaultTextOption(option);
    viewport()->setMouseTracking(true);
    watchDocument();
    m_spelling = new SpellHighlighter(this);
}

void RichEdit::watchDocument()
{
    // The connection belongs to the current document and ends with it, so setStoredText calls this
    // again after a swap. A change of format alone is reported with equal counts of removed and
    // added characters and so passes the test too. m_loading keeps the swap itself from being
    // taken for a change by the user.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!m_loading && (removed || added))
            emit storedTextChanged();
    });
}

void RichEdit::setClock(std::function<QDateTime()> c)
{
    // An empty function brings the system time back. The setting holds for editors that exist
    // already as well, since they read the same clock.
    timestampClock() = std::move(c);
}

void RichEdit::setStoredText(std::string_view stored)
{
    // The text is read into a document of its own and then given to the editor: a document the
    // editor has not laid out yet is laid out lazily, as far as it is shown, where reading into
    // the shown document would lay out all of it at once.
    QTextDocument *old = document();
    // The new document starts with Qt's defaults, so the font, margin, tab stops and other
    // settings made on the old one are carried over before the text is read. A setting added to
    // the constructor's document has to be copied here too, or it is lost at the first load.
    auto *fresh = new QTextDocument(this);
    fresh->setDefaultFont(old->defaultFont());
    fresh->setDocumentMargin(old->documentMargin());
    fresh->setDefaultTextOption(old->defaultTextOption());
    fresh->setIndentWidth(old->indentWidth());
    fresh->setUseDesignMetrics(old->useDesignMetrics());
    // With undo off the load leaves no steps behind, so the first Ctrl+Z cannot empty the editor.
    fresh->setUndoRedoEnabled(false);
    RichText::load(*fresh, stored);
    fresh->setUndoRedoEnabled(true);
    // Reading the text marked the document as modified; for the user it is unchanged.
    fresh->setModified(false);
    // The editor deletes the document it started with itself; the ones given here are ours.
    const bool given = old->parent() == this;
    // The parent was looked at before this point because setDocument may delete the old document,
    // after which the pointer must not be used unless the document is one of ours.
    m_loading = true;
    setDocument(fresh);
    m_loading = false;
    if (given)
        old->deleteLater();
    // The order matters: the change signal and the spelling marks are attached to the new document
    // first, so that receivers of documentReplaced find the editor complete. storedTextChanged is
    // not emitted for a load.
    watchDocument();
    m_spelling->followDocument();
    emit documentReplaced();
}

std::string RichEdit::storedText() const
{
    return RichText::save(*document());
}

QString RichEdit::currentItemText() const
{
    // A caret on the border of two runs belongs to the left one. With a run "ab" at positions 10
    // to 12 and "cd" after it, position 12 gives "ab" and position 13 gives "cd".
    const QTextCursor c = textCursor();
    const QTextBlock block = c.block();
    const int pos = c.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (pos > f.position() && pos <= f.position() + f.length())
            return f.text();
    }
    // At the start of a paragraph there is no run to the left, so the first one is taken. An empty
    // paragraph gives an empty string.
    return block.begin() != block.end() && pos == block.position() ? block.begin().fragment().text()
                                                                   : QString();
}

QString RichEdit::linkAtCaret() const
{
    // charFormat() describes the character before the caret, so a caret right in front of a link
    // would miss it. The copy of the cursor then steps over one character and looks again; at the
    // end of a paragraph it does not, as the step would lead into the next one.
    QTextCursor c = textCursor();
    QTextCharFormat f = c.charFormat();
    if (!f.isAnchor() && !c.atBlockEnd()) {
        c.movePosition(QTextCursor::NextCharacter);
        f = c.charFormat();
    }
    return f.isAnchor() ? f.anchorHref() : QString();
}

void RichEdit::setContextActions(const QList<QAction *> &edit, const QList<QAction *> &table)
{
    // Only the pointers are kept. The host owns the actions and has to keep them alive as long as
    // a menu can be built from them, or set new lists first.
    m_editActions = edit;
    m_tableActions = table;
}

QMenu *RichEdit::createContextMenu(QWidget *parent, int position)
{
    // The caller disposes of the menu unless the parent does. The sub-menus belong to the menu,
    // while the host's actions are only shown in it and outlive it.
    auto *menu = new QMenu(parent);
    m_spelling->addWordActions(menu, position < 0 ? textCursor().position() : position);
    auto fill = [](QMenu *m, const QList<QAction *> &actions) {
        for (QAction *a : actions) {
            if (a)
                m->addAction(a);
            else
                m->addSeparator();
        }
    };
    // An empty list leaves its sub-menu out rather than showing an empty one.
    if (!m_editActions.isEmpty())
        fill(menu->addMenu(tr("&Edit")), m_editActions);
    if (!m_tableActions.isEmpty())
        fill(menu->addMenu(tr("&Table")), m_tableActions);
    m_spelling->addSettingActions(menu);
    return menu;
}

void RichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The word under the mouse counts, not the one at the caret, as a right click need not move
    // the caret.
    const int position = cursorForPosition(event->pos()).position();
    QMenu *menu = nullptr;
    if (m_editActions.isEmpty() && m_tableActions.isEmpty()) {
        // No host menu: Qt's own, with the spelling around it.
        menu = createStandardContextMenu(event->pos());
        m_spelling->addWordActions(menu, position, menu->actions().value(0));
        m_spelling->addSettingActions(menu);
    } else {
        menu = createContextMenu(this, position);
    }
    // popup() returns at once while the menu stays open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Typing ---------------------------------------------------------------------------------

void RichEdit::keyPressEvent(QKeyEvent *event)
{
    // This runs before QTextEdit inserts the key's character, so the caret still stands right
    // behind the finished word. A listener of wordEnded therefore sees the text without the blank
    // or the new paragraph.
    const int key = event->key();
    const bool wordEnd = event->text() == QLatin1String(" ") || key == Qt::Key_Tab
        || key == Qt::Key_Comma || key == Qt::Key_Semicolon || key == Qt::Key_Return
        || key == Qt::Key_Enter;
    // With Ctrl or Alt held the key is a shortcut and ends no word.
    if (wordEnd && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // A typed address becomes a link when its word ends; what follows is plain text.
        RichText::linkWebAddressAt(*document(), textCursor().position());
        // textCursor() returns a copy. Whatever endHyperlinkAt changes on it reaches the following
        // typing only once the cursor is set back.
        QTextCursor c = textCursor();
        RichText::endHyperlinkAt(c);
        setTextCursor(c);
        // Tab, comma and semicolon finish an address too, but are not reported to the host.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            emit wordEnded(key);
    }
    QTextEdit::keyPressEvent(event);
}

void RichEdit::keyReleaseEvent(QKeyEvent *event)
{
    // Ctrl+Z, Ctrl+C and Ctrl+A already ran as the key went down; a second run on release
    // would undo twice. Ctrl+Alt+V has no key-down binding and runs here.
    const auto mods = event->modifiers();
    if (event->key() == Qt::Key_V && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier)) {
        pasteSpecial();
        event->accept();
        return;
    }
    QTextEdit::keyReleaseEvent(event);
}

// --- Links ----------------------------------------------------------------------------------

void RichEdit::mousePressEvent(QMouseEvent *event)
{
    // The press only notes the place and the link; mouseReleaseEvent decides whether it was a
    // click. Other buttons leave the link empty and so open nothing.
    m_pressPos = event->position().toPoint();
    m_pressLink = event->button() == Qt::LeftButton ? anchorAt(m_pressPos) : QString();
    QTextEdit::mousePressEvent(event);
}

void RichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // QTextEdit goes first so that the selection tested below is the one after the release.
    QTextEdit::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    // A link opens only when press and release are on the same target, the mouse moved less than a
    // drag takes and nothing is selected. This way text inside a link can still be selected by
    // dragging over it.
    if (event->button() == Qt::LeftButton && !m_pressLink.isEmpty()
        && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()
        && anchorAt(pos) == m_pressLink && !textCursor().hasSelection()) {
        ShellService::instance().openUrl(QUrl::fromUserInput(m_pressLink));
    }
    // Cleared whatever the outcome, so a later release cannot open the link of an earlier press.
    m_pressLink.clear();
}

void RichEdit::browseUrl()
{
    // Opens the link from the caret, without the mouse; fromUserInput also takes a target typed
    // without its scheme.
    const QString link = linkAtCaret();
    if (!link.isEmpty())
        ShellService::instance().openUrl(QUrl::fromUserInput(link));
}

// --- Clipboard and drops --------------------------------------------------------------------

bool RichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // The kinds named here are the ones insertFromMimeData handles itself; a new branch there
    // needs its test here, or Qt refuses the drop or paste beforehand.
    return !rtfOf(source).isEmpty() || source->hasUrls() || source->hasImage()
        || QTextEdit::canInsertFromMimeData(source);
}

void RichEdit::insertFromMimeData(const QMimeData *source)
{
    // The branches run from the richest form to the plainest, and the first that applies ends the
    // method. Data that offers both RTF and HTML is therefore inserted as RTF, and what none of
    // them takes goes to QTextEdit.
    QTextCursor cursor = textCursor();
    const QByteArray rtf = rtfOf(source);
    if (!rtf.isEmpty()) {
        RichText::insert(
            cursor, std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())));
        setTextCursor(cursor);
        return;
    }
    if (source->hasUrls()) {
        // A picture file is shown, any other file becomes a link to it; web addresses links.
        cursor.beginEditBlock();
        bool first = true;
        for (const QUrl &url : source->urls()) {
            // The blank goes between entries only: three files give two blanks.
            if (!first)
                textCursor().insertText(QStringLiteral(" "));
            first = false;
            if (url.isLocalFile()) {
                const QString path = url.toLocalFile();
                // imageFormat looks at the file's content, not at its name. A file that looks like
                // a picture but cannot be loaded falls through and becomes a link.
                if (!QImageReader::imageFormat(path).isEmpty() && insertPicture(path))
                    continue;
                insertLink(QFileInfo(path).fileName(), url.toString());
            } else {
                insertLink(url.toString(), url.toString());
            }
        }
        cursor.endEditBlock();
        return;
    }
    if (source->hasImage()) {
        // Image data arrives decoded, without the bytes of a file, so there is no original to keep
        // with it.
        insertImage(qvariant_cast<QImage>(source->imageData()), {}, {});
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

QMimeData *RichEdit::createMimeDataFromSelection() const
{
    // Qt's own formats stay in the data for other programs. Pasting back into an editor picks the
    // RTF added below, since insertFromMimeData asks for it first.
    QMimeData *data = QTextEdit::createMimeDataFromSelection();
    // The editor's own format: the selection as the rich-text layer stores it.
    QTextDocument part;
    // RichText::save takes a whole document, so the selection is first copied into a temporary
    // one.
    QTextCursor(&part).insertFragment(textCursor().selection());
    const std::string rtf = RichText::save(part);
    data->setData(
        QStringLiteral("text/rtf"), QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
    return data;
}

void RichEdit::insertLink(const QString &text, const QString &target)
{
    // The link starts from the format at the caret, so it keeps the font and size of the text
    // around it and only adds the link's own look.
    QTextCursor c = textCursor();
    QTextCharFormat link = c.charFormat();
    link.setAnchor(true);
    link.setAnchorHref(target);
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    c.insertText(text, link);
    // Without this, text typed after the link would go on as part of it.
    RichText::endHyperlinkAt(c);
    setTextCursor(c);
}

void RichEdit::insertImage(const QImage &image, const QByteArray &data, const QString &kind)
{
    if (image.isNull())
        return;
    // The count is shared by all editors, so two pictures get different names even when they sit
    // in different documents. The format only refers to the picture by this name, hence the
    // resource has to be added before it is inserted.
    static std::atomic<quint64> counter { 0 };
    const QString name = QStringLiteral("brix-editor-image:%1").arg(++counter);
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    if (!data.isEmpty()) {
        // Kept as they came, as pictures read from RTF are.
        format.setProperty(RtfImageProperty::Data, data);
        format.setProperty(RtfImageProperty::Kind, kind);
        format.setProperty(RtfImageProperty::PicW, image.width());
        format.setProperty(RtfImageProperty::PicH, image.height());
    }
    textCursor().insertImage(format);
}

bool RichEdit::insertPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The bytes are kept apart from the decoded image so that a PNG or JPEG can be stored with the
    // document as it was, without being encoded anew.
    const QByteArray data = file.readAll();
    QImage image;
    if (!image.loadFromData(data))
        return false;
    // The first bytes choose the kind, whatever the extension says. Other picture formats get an
    // empty kind, and only their decoded image is inserted.
    const QString kind = data.startsWith("\x89PNG") ? QStringLiteral("pngblip")
        : data.startsWith("\xff\xd8")               ? QStringLiteral("jpegblip")
                                                    : QString();
    insertImage(image, kind.isEmpty() ? QByteArray() : data, kind);
    return true;
}

void RichEdit::insertPictureFile()
{
    DialogService::FileRequest request;
    request.title = tr("Insert Picture");
    QStringList patterns;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    // The title and the patterns are separated by a bar and the patterns by semicolons, as in
    // Pictures|*.png;*.jpg. The patterns come from the image formats Qt can read at run time.
    request.filter = tr("Pictures") + QLatin1Char('|') + patterns.join(QLatin1Char(';'));
    // A cancelled dialog yields no path and ends the command without a message.
    if (const auto path = DialogService::instance().openFile(this, request)) {
        if (!insertPicture(*path))
            DialogService::error(this, tr("Cannot read the picture %1.").arg(*path));
    }
}

void RichEdit::pasteSpecial()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QStringList formats = PasteSpecialDialog::formatsOf(data);
    if (formats.isEmpty())
        return;
    PasteSpecialDialog dialog(formats, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = dialog.chosenFormat();
    // The clipboard may have changed while the dialog was open, and the earlier pointer may no
    // longer be valid, so the data is fetched again.
    data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // A container with just the chosen format gets past the order of preference in
    // insertFromMimeData, which would otherwise take the RTF whenever there is some.
    QMimeData only;
    if (chosen == QLatin1String("image"))
        only.setImageData(data->imageData());
    else if (chosen == QLatin1String("text/html"))
        only.setHtml(data->html());
    else if (chosen == QLatin1String("text/plain"))
        only.setText(data->text());
    else
        only.setData(chosen, data->data(chosen));
    insertFromMimeData(&only);
}

// --- Small commands -------------------------------------------------------------------------

void RichEdit::insertTimestamp()
{
    // The first call returns the stored clock and the second pair of brackets runs it. Date and
    // time come from one reading, so they cannot fall on two sides of midnight.
    const QDateTime now = timestampClock() ? timestampClock()() : QDateTime::currentDateTime();
    const QLocale locale;
    textCursor().insertText(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat));
}

void RichEdit::insertSymbol()
{
    SymbolDialog dialog(currentCharFormat().font(), this);
    if (dialog.exec() == QDialog::Accepted && !dialog.chosen().isEmpty())
        textCursor().insertText(dialog.chosen());
}

void RichEdit::setWordWrap(bool wrap)
{
    setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

bool RichEdit::wordWrap() const
{
    return lineWrapMode() != QTextEdit::NoWrap;
}

void RichEdit::toggleBold()
{
    QTextCharFormat f;
    // currentCharFormat() decides for the whole selection, so text of mixed weight becomes
    // uniform. Weights from Bold upwards count as bold; a DemiBold text turns Bold first. Only the
    // weight is set in the merged format, so colour, size and the rest stay.
    f.setFontWeight(currentCharFormat().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    mergeCurrentCharFormat(f);
}

void RichEdit::toggleItalic()
{
    QTextCharFormat f;
    f.setFontItalic(!currentCharFormat().fontItalic());
    mergeCurrentCharFormat(f);
}

void RichEdit::toggleUnderline()
{
    QTextCharFormat f;
    f.setFontUnderline(!currentCharFormat().fontUnderline());
    mergeCurrentCharFormat(f);
}

void RichEdit::chooseFont()
{
    // Unlike the toggles, this merges the properties of a complete font over the selection;
    // colours and links are not part of it.
    if (const auto font = DialogService::instance().font(this, currentCharFormat().font())) {
        QTextCharFormat f;
        f.setFont(*font);
        mergeCurrentCharFormat(f);
    }
}

void RichEdit::setAlignment(Qt::Alignment alignment)
{
    QTextEdit::setAlignment(alignment);
}

void RichEdit::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The signal comes whenever the preview needs its pages again, for instance after a change of
    // paper, so the document is printed anew each time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter *p) { document()->print(p); });
    preview.exec();
}

void RichEdit::print()
{
    QPrinter printer(QPrinter::HighResolution);
    if (DialogService::instance().print(this, printer))
        document()->print(&printer);
}

// --- Find and replace -----------------------------------------------------------------------

bool RichEdit::findText(const QString &text, bool matchCase, bool wholeWords, bool backward)
{
    // Remembered before the test for empty text, so that findNext repeats the latest request,
    // including its direction. After an empty search findNext opens the dialog instead.
    m_lastFind = text;
    m_lastMatchCase = matchCase;
    m_lastWholeWords = wholeWords;
    m_lastBackward = backward;
    if (text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords)
        flags |= QTextDocument::FindWholeWords;
    if (backward)
        flags |= QTextDocument::FindBackward;
    // Starts at the caret or, with a selection, beyond it, so a repeated search moves on from the
    // last match. The search does not wrap around at the end of the document.
    const QTextCursor found = document()->find(text, textCursor(), flags);
    if (found.isNull())
        return false;
    setTextCursor(found);
    return true;
}

int RichEdit::replaceAll(const QString &text, const QString &with, bool matchCase, bool wholeWords)
{
    if (text.isEmpty())
        return 0;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords)
        flags |= QTextDocument::FindWholeWords;
    int count = 0;
    // Edit blocks count for the whole document, so this cursor can hold one open while the other
    // does the replacing. The search begins at the start of the document, wherever the caret is.
    QTextCursor edit(document());
    edit.beginEditBlock();
    QTextCursor at(document());
    for (;;) {
        at = document()->find(text, at, flags);
        if (at.isNull())
            break;
        at.insertText(with); // the cursor ends after the replacement: no match is found twice
        ++count;
    }
    edit.endEditBlock();
    return count;
}

void RichEdit::showFindDialog(bool replace)
{
    // One dialog for both, kept with the editor.
    auto *dialog = findChild<FindReplaceDialog *>();
    if (!dialog)
        dialog = new FindReplaceDialog(this, replace);
    dialog->setReplaceMode(replace);
    if (textCursor().hasSelection())
        dialog->findEdit()->setText(textCursor().selectedText());
    dialog->show();
    dialog->raise();
}

void RichEdit::find()
{
    showFindDialog(false);
}

void RichEdit::replace()
{
    showFindDialog(true);
}

void RichEdit::findNext()
{
    // Nothing was searched yet, so the user is asked for the text.
    if (m_lastFind.isEmpty()) {
        find();
        return;
    }
    if (!findText(m_lastFind, m_lastMatchCase, m_lastWholeWords, m_lastBackward))
        DialogService::information(this, tr("Search string '%1' not found.").arg(m_lastFind));
}

// --- Indents and lists ----------------------------------------------------------------------

void RichEdit::setListLevel(QTextCursor cursor, int level)
{
    // Moves the cursor's paragraph to another level of its list; level 0 is the outermost and a
    // negative one takes it out of the list. A list's indent is its level plus one, and the
    // callers and the search below count on that. Paragraphs outside a list are left alone.
    const QTextBlock block = cursor.block();
    QTextList *list = block.textList();
    if (!list)
        return;
    QTextListFormat old = list->format();
    if (level < 0) {
        list->remove(block);
        // Qt hands the list's indent to a paragraph it removes, which would leave the text shifted
        // to the right.
        QTextBlockFormat f = cursor.blockFormat();
        f.setIndent(0);
        cursor.setBlockFormat(f);
        return;
    }
    int key = RtfList::keyOf(list);
    // A list without a key gets one now, written back to the list itself; otherwise the new level
    // could not be recognised as part of the same list.
    if (!old.hasProperty(RtfList::Ls)) {
        key = freshListKey(document());
        old.setProperty(RtfList::Ls, key);
        list->setFormat(old);
    }
    // Join the list of that level just before, or start one of the same kind.
    for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
        QTextList *l = b.textList();
        if (!l || RtfList::keyOf(l) != key)
            break;
        if (l->format().indent() == level + 1) {
            l->add(block);
            matchMarkers(cursor);
            return;
        }
        // A shallower item ends the search. After levels 0, 1, 0, a paragraph going to level 1
        // starts a list of its own instead of continuing the numbers under the first item.
        if (l->format().indent() < level + 1)
            break;
    }
    const bool numbered = RtfList::levelOf(old).nfc != RtfList::kBulletNfc;
    cursor.createList(RtfList::formatOf(RtfList::defaultLevel(numbered, level), key, level));
    matchMarkers(cursor);
}

bool RichEdit::canIncreaseIndent() const
{
    const QTextCursor c = textCursor();
    // Indent is level plus one, so an indent equal to kLevels is already the deepest level.
    if (const QTextList *l = c.block().textList())
        return l->format().indent() < RtfList::kLevels;
    return c.blockFormat().leftMargin() + kIndentStep <= kIndentLimit;
}

bool RichEdit::canDecreaseIndent() const
{
    const QTextCursor c = textCursor();
    return c.block().textList() || c.blockFormat().leftMargin() > 0;
}

void RichEdit::increaseIndent()
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (const QTextList *l = c.block().textList()) {
        // The current indent is the number of the next level: indent 1 is level 0 and leads to
        // level 1. The cap keeps an item of the deepest level where it is.
        setListLevel(c, std::min(l->format().indent(), RtfList::kLevels - 1));
    } else {
        QTextBlockFormat f = c.blockFormat();
        f.setLeftMargin(std::min<qreal>(f.leftMargin() + kIndentStep, kIndentLimit));
        c.setBlockFormat(f);
    }
    c.endEditBlock();
}

void RichEdit::decreaseIndent()
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (const QTextList *l = c.block().textList()) {
        // Two less than the indent is the level above: indent 2 is level 1 and gives 0, while
        // indent 1 gives -1, which takes the paragraph out of the list.
        setListLevel(c, l->format().indent() - 2);
    } else {
        QTextBlockFormat f = c.blockFormat();
        // A margin that is not a multiple of the step ends at 0: 15 pixels less a step of 20 would
        // be negative.
        f.setLeftMargin(std::max<qreal>(f.leftMargin() - kIndentStep, 0));
        c.setBlockFormat(f);
    }
    c.endEditBlock();
}

void RichEdit::toggleList(bool numbered)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    // The list at the caret decides. If it is of the requested kind, the selected paragraphs leave
    // their lists; if it is of the other kind, or there is none, they form a new list together.
    if (QTextList *l = c.block().textList()) {
        const bool isNumbered = RtfList::levelOf(l->format()).nfc != RtfList::kBulletNfc;
        if (isNumbered == numbered) {
            for (QTextBlock b = document()->findBlock(c.selectionStart());
                 b.isValid() && b.position() <= c.selectionEnd(); b = b.next())
                if (b.textList())
                    b.textList()->remove(b);
            // Removal passes the list's indent on to the paragraph, so it is set back to 0.
            // Merging leaves alignment and margins as they are.
            QTextBlockFormat f;
            f.setIndent(0);
            c.mergeBlockFormat(f);
            c.endEditBlock();
            return;
        }
    }
    // The new list has a key of its own and starts at level 0, so selected items of deeper levels
    // come up to that level.
    c.createList(
        RtfList::formatOf(RtfList::defaultLevel(numbered, 0), freshListKey(document()), 0));
    matchMarkers(c);
    c.endEditBlock();
}

// --- Tables ---------------------------------------------------------------------------------

QTextTable *RichEdit::currentTable() const
{
    return textCursor().currentTable();
}

RichEdit::CellRange RichEdit::selectedCells(QTextTable *table) const
{
    CellRange range;
    const QTextCursor c = textCursor();
    // A selection across cells gives its rectangle. Otherwise the range is the cell at the caret
    // with its spans, so a merged cell counts in full. The table must not be null and must be the
    // one the caret is in.
    if (c.hasComplexSelection()) {
        c.selectedTableCells(&range.row, &range.rows, &range.column, &range.columns);
        return range;
    }
    const QTextTableCell cell = table->cellAt(c);
    range.row = cell.row();
    range.column = cell.column();
    range.rows = cell.rowSpan();
    range.columns = cell.columnSpan();
    return range;
}

void RichEdit::insertTableDialog()
{
    TableSizeDialog dialog(tr("Insert Table"), 2, 2, this);
    if (dialog.exec() == QDialog::Accepted)
        insertTable(dialog.rows(), dialog.columns());
}

void RichEdit::insertTable(int rows, int columns)
{
    QTextTableFormat format = RichText::newTableFormat();
    // The table takes the full width of the text. Sizes below one row or column are raised to one.
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextCursor c = textCursor();
    QTextTable *table = c.insertTable(std::max(1, rows), std::max(1, columns), format);
    setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

void RichEdit::insertColumns(bool right)
{
    if (QTextTable *t = currentTable()) {
        const CellRange r = selectedCells(t);
        // A merged cell at column 1 that spans 2 columns gets the new column at 1 on its left side
        // and at 3 on its right, so the insertion does not cut through it.
        t->insertColumns(right ? r.column + r.columns : r.column, 1);
    }
}

void RichEdit::insertRows(bool below)
{
    if (QTextTable *t = currentTable()) {
        const CellRange r = selectedCells(t);
        t->insertRows(below ? r.row + r.rows : r.row, 1);
    }
}

bool RichEdit::canMergeCells() const
{
    return currentTable() && textCursor().hasComplexSelection();
}

void RichEdit::mergeCells()
{
    if (QTextTable *t = currentTable(); t && textCursor().hasComplexSelection())
        t->mergeCells(textCursor());
}

bool RichEdit::canSplitCell() const
{
    QTextTable *t = currentTable();
    if (!t || textCursor().hasComplexSelection())
        return false;
    const QTextTableCell cell = t->cellAt(textCursor());
    // Only a cell that was merged before can be split; a single grid cell has nothing to divide.
    return cell.rowSpan() > 1 || cell.columnSpan() > 1;
}

void RichEdit::splitCellsDialog()
{
    QTextTable *t = currentTable();
    if (!t)
        return;
    const QTextTableCell cell = t->cellAt(textCursor());
    // The spans are the starting values; accepting them unchanged splits the cell back into single
    // grid cells.
    TableSizeDialog dialog(tr("Split Cells"), cell.rowSpan(), cell.columnSpan(), this);
    if (dialog.exec() == QDialog::Accepted)
        splitCell(dialog.rows(), dialog.columns());
}

void RichEdit::splitCell(int rows, int columns)
{
    // Qt splits what a merge joined: a cell keeps at least one grid cell in each direction.
    QTextTable *t = currentTable();
    if (!t)
        return;
    const QTextTableCell cell = t->cellAt(textCursor());
    // The spans are divided by the requested counts: 4 joined rows split into 2 give 2 grid rows,
    // and 3 split into 2 give 1 by integer division. The max avoids a division by zero, and the
    // clamp keeps the result within the span.
    const int r = std::clamp(cell.rowSpan() / std::max(1, rows), 1, cell.rowSpan());
    const int c = std::clamp(cell.columnSpan() / std::max(1, columns), 1, cell.columnSpan());
    t->splitCell(cell.row(), cell.column(), r, c);
}

void RichEdit::tablePropertiesDialog()
{
    QTextTable *t = currentTable();
    if (!t)
        return;
    // The dialog edits a copy of the whole format, so properties it does not show survive when the
    // format is set back.
    QTextTableFormat f = t->format();
    TablePropertiesDialog::Values v;
    v.border = f.border();
    v.padding = f.cellPadding();
    v.spacing = f.cellSpacing();
    // A value of 0 means that no percentage is set; on the way back it becomes a width chosen by
    // the layout.
    v.widthPercent = f.width().type() == QTextLength::PercentageLength
        ? static_cast<int>(f.width().rawValue())
        : 0;
    // An invalid colour stands for no background, in both directions.
    v.background = f.background().style() != Qt::NoBrush ? f.background().color() : QColor();
    TablePropertiesDialog dialog(v, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    v = dialog.values();
    f.setBorder(v.border);
    f.setCellPadding(v.padding);
    f.setCellSpacing(v.spacing);
    f.setWidth(v.widthPercent > 0 ? QTextLength(QTextLength::PercentageLength, v.widthPercent)
                                  : QTextLength());
    if (v.background.isValid())
        f.setBackground(v.background);
    else
        f.clearBackground();
    t->setFormat(f);
}

void RichEdit::selectCell()
{
    if (QTextTable *t = currentTable()) {
        const QTextTableCell cell = t->cellAt(textCursor());
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
}

void RichEdit::selectColumns()
{
    if (QTextTable *t = currentTable()) {
        const CellRange r = selectedCells(t);
        // The anchor is in the top cell of the first column and the caret in the bottom cell of
        // the last one; Qt turns a selection across cells into the rectangle between them.
        QTextCursor c = t->cellAt(0, r.column).firstCursorPosition();
        c.setPosition(
            t->cellAt(t->rows() - 1, r.column + r.columns - 1).lastCursorPosition().position(),
            QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
}

void RichEdit::setGridLinesShown(bool shown)
{
    m_gridLines = shown;
    viewport()->update();
}

void RichEdit::forSelectedCells(const std::function<void(QTextTableCell &)> &change)
{
    QTextTable *t = currentTable();
    if (!t)
        return;
    // The range is read once, before the changes. A merged cell is visited once for each grid
    // place it covers, so the change must give the same result when it is repeated.
    const CellRange r = selectedCells(t);
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (int row = r.row; row < r.row + r.rows; ++row) {
        for (int col = r.column; col < r.column + r.columns; ++col) {
            QTextTableCell cell = t->cellAt(row, col);
            change(cell);
        }
    }
    edit.endEditBlock();
}

void RichEdit::setCellBorders(Border border)
{
    forSelectedCells([border](QTextTableCell &cell) {
        // The cell's present format is the base, so Top, Bottom, Left and Right add one side and
        // leave the others, while All and None set the four sides together.
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        const auto solid = QTextFrameFormat::BorderStyle_Solid;
        switch (border) {
        case Border::All:
        case Border::None:
            f.setBorder(border == Border::All ? 1 : 0);
            f.setBorderStyle(border == Border::All ? solid : QTextFrameFormat::BorderStyle_None);
            break;
        case Border::Top:
            f.setTopBorder(1);
            f.setTopBorderStyle(solid);
            break;
        case Border::Bottom:
            f.setBottomBorder(1);
            f.setBottomBorderStyle(solid);
            break;
        case Border::Left:
            f.setLeftBorder(1);
            f.setLeftBorderStyle(solid);
            break;
        case Border::Right:
            f.setRightBorder(1);
            f.setRightBorderStyle(solid);
            break;
        }
        cell.setFormat(f);
    });
}

void RichEdit::setCellVerticalAlignment(QTextCharFormat::VerticalAlignment alignment)
{
    forSelectedCells([alignment](QTextTableCell &cell) {
        QTextCharFormat f = cell.format();
        f.setVerticalAlignment(alignment);
        cell.setFormat(f);
    });
}

void RichEdit::deleteColumns()
{
    if (QTextTable *t = currentTable()) {
        const CellRange r = selectedCells(t);
        // A selection as wide as the table, or the only column there is, means the whole table
        // goes.
        if (r.columns >= t->columns())
            deleteTable();
        else
            t->removeColumns(r.column, r.columns);
    }
}

void RichEdit::deleteRows()
{
    if (QTextTable *t = currentTable()) {
        const CellRange r = selectedCells(t);
        if (r.rows >= t->rows())
            deleteTable();
        else
            t->removeRows(r.row, r.rows);
    }
}

void RichEdit::deleteTable()
{
    // Qt removes the table itself when its last rows go, so no empty frame stays behind.
    if (QTextTable *t = currentTable())
        t->removeRows(0, t->rows());
}

void RichEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (!m_gridLines)
        return;
    // Tables without borders show dotted lines where their cells meet, for editing only.
    QPainter painter(viewport());
    // The layout works in document coordinates, which are the viewport's plus the scroll position.
    // Scrolled down by 500 pixels, the top of the viewport is at 500 in the document.
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-scroll);
    // Only the tables in sight: asking the layout for a table further down would lay out the
    // document up to it, all of a long note the editor otherwise lays out as it is scrolled.
    const QRect shown = event->rect().translated(scroll);
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    // The two corners of the area to repaint become text positions, against which frames can be
    // compared without asking for their geometry. If the layout finds no position, the range
    // reaches to the start or the end of the document.
    const int first = std::max(0, layout->hitTest(shown.topLeft(), Qt::FuzzyHit));
    int last = layout->hitTest(shown.bottomRight(), Qt::FuzzyHit);
    if (last < 0)
        last = document()->characterCount();
    QList<QTextFrame *> frames { document()->rootFrame() };
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeLast();
        for (QTextFrame *child : frame->childFrames()) {
            // Nested frames lie within the positions of their parent, so one outside the range is
            // dropped with its whole subtree. Those kept go on the list, which is how tables
            // inside cells are reached.
            if (child->lastPosition() < first || child->firstPosition() > last)
                continue;
            frames << child;
            if (auto *table = qobject_cast<QTextTable *>(child);
                table && table->format().border() == 0)
                paintGridLines(table, painter);
        }
    }
}

void RichEdit::paintGridLines(QTextTable *table, QPainter &painter)
{
    painter.setPen(QPen(Qt::gray, 0, Qt::DotLine));
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns a merged cell for every grid place it covers; only its top left place
            // draws it, so no lines run through it.
            if (cell.row() != r || cell.column() != c)
                continue;
            QRectF rect;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                // The iterator also stops at nested frames, where there is no block. The rectangle
                // is joined from the cell's own paragraphs.
                if (it.currentBlock().isValid())
                    rect |= layout->blockBoundingRect(it.currentBlock());
            }
            // The paragraphs lie inside the padding, so the rectangle is widened by it to reach
            // the cell's edge.
            const qreal pad = table->format().cellPadding();
            painter.drawRect(rect.adjusted(-pad, -pad, pad, pad));
        }
    }
}
