/*
 * Turns one sheet of the project into a JSON Canvas document and back, in memory or through a
 * file. Export gathers a node for each note placed on the sheet, then writes the links in pool
 * order and the attachment edges after them. Import measures the whole canvas before it changes
 * the project, then makes the sheet, the notes and the links in that order, since each needs the
 * one before. Note bodies cross between RTF and Markdown through a QTextDocument. Captions and
 * paths cross between the project's bytes and Qt's text through text and bytes.
 */
#include "exchange/CanvasExchange.h"

#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/LinkItem.h"
#include "model/NoteItem.h"
#include "model/PosItem.h"
#include "model/RelationItem.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "platform/RichText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace CanvasExchange {

namespace {

using JsonCanvas::NodeType;

// Attachment nodes stand in a column right of their note.
constexpr int32_t AttachmentGap = 40;
constexpr int32_t AttachmentWidth = 200;
constexpr int32_t AttachmentHeight = 60;
// With the height this puts attachments 70 units apart, so the third starts 140 below the note's
// top.
constexpr int32_t AttachmentSpacing = 10;
// The smallest note box the sheet window can handle, and room left around imported notes.
constexpr int32_t SmallestBox = 20;
// Added once to the width and once to the height. Notes are shifted so that the leftmost and
// topmost start at 0, so this room falls at the right and bottom edges.
constexpr int32_t SheetMargin = 20;
// Far beyond any board drawn by hand, and small enough that every coordinate on the sheet, zoomed
// in the window, still fits 32 bits.
constexpr int64_t LargestSheet = 1000000;

// An upper limit, not a fixed height: a group 400 high is cut to 30, one 25 high stays as it is.
constexpr int32_t GroupStripHeight = 30;

/** Whether another node's box lies wholly inside the group's. */
bool holdsOthers(const JsonCanvas::Node &group, const std::vector<JsonCanvas::Node> &nodes)
{
    // Summed in 64 bits, because a position and a size that each fit 32 bits may not fit when
    // added.
    const int64_t right = int64_t(group.x) + group.width;
    const int64_t bottom = int64_t(group.y) + group.height;
    return std::any_of(nodes.begin(), nodes.end(), [&](const JsonCanvas::Node &node) {
        // The group is told apart by its address, so the caller must pass an element of nodes and
        // not a copy, which would hold itself. Touching edges count as inside, so two nodes with
        // the same box hold each other.
        return &node != &group && node.x >= group.x && node.y >= group.y
            && int64_t(node.x) + node.width <= right && int64_t(node.y) + node.height <= bottom;
    });
}

// The index is the note's place in the project's note pool, so ids are unique within one export
// but may differ in the next if the pool has changed.
QString noteId(int32_t index)
{
    return QStringLiteral("note-%1").arg(index);
}

QString text(const std::string &bytes)
{
    return CodePage::toQString(bytes);
}

// For strings the project keeps. Error messages use toStdString instead, which gives UTF-8.
std::string bytes(const QString &text)
{
    return CodePage::fromQString(text);
}

// Markdown takes a backslash as an escape only before these characters; before anything else it
// would show as a backslash.
const QString AsciiPunctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");

/** Text that Markdown shows as it is: every ASCII punctuation character escaped. */
QString escapedMarkdown(const QString &plain)
{
    QString escaped;
    escaped.reserve(plain.size() * 2);
    for (const QChar c : plain) {
        if (c.unicode() < 128 && AsciiPunctuation.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// An aggregation note becomes a group, a note with a picture and no body becomes a file node, and
// any other becomes a text node. The position supplies only the corner; the size is the note's
// own.
JsonCanvas::Node noteNode(TContainer &project, TNoteItem *note, const TPosItem *pos)
{
    JsonCanvas::Node node;
    node.id = noteId(project.Notes().IndexOf(note));
    node.x = pos->X();
    node.y = pos->Y();
    node.width = note->Width();
    node.height = note->Height();
    node.color = JsonCanvas::colorText(note->Color());
    if (note->IsAggregation()) {
        node.type = NodeType::Group;
        node.label = text(note->Sheet() ? note->Sheet()->Caption() : note->Caption());
        return node;
    }
    const QString body = markdownOf(note->Text().View());
    // Tests the converted body rather than the stored RTF, which can be non-empty and still hold
    // no visible text. Where there is a body, it wins over the picture.
    if (body.isEmpty() && !note->PictureFile().empty()) {
        node.type = NodeType::File;
        node.file = text(note->PictureFile());
        return node;
    }
    node.type = NodeType::Text;
    // The heading is what splitCaption takes back as the caption on import. An empty caption still
    // gets its "#", so the first line of the body is not mistaken for one.
    node.text = QStringLiteral("# ") + escapedMarkdown(text(note->Caption()));
    if (!body.isEmpty())
        node.text += QStringLiteral("\n\n") + body;
    return node;
}

/**
 * Qt's Markdown reader inserts a paragraph piece by piece, and outside an edit block every
 * piece lays the whole paragraph out again: long paragraphs took quadratic time.
 */
void readMarkdown(QTextDocument &document, const QString &markdown)
{
    QTextCursor block(&document);
    block.beginEditBlock();
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    block.endEditBlock();
}

/** The caption and the Markdown after it: the first heading, else the first line. */
std::pair<QString, QString> splitCaption(const QString &markdown)
{
    // Only the first line that is not blank can be the caption; a heading further down stays in
    // the body.
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    qsizetype first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    if (first == lines.size())
        return {};
    const QString line = lines[first].trimmed();
    QString caption;
    qsizetype hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    // One to six "#" followed by a blank or the line's end make a heading. "#tag" and a line with
    // seven "#" are plain text and are kept whole for the caption.
    if (hashes >= 1 && hashes <= 6 && (hashes == line.size() || line[hashes] == u' ')) {
        // An ATX heading; a closing run of "#" after a blank is not part of it.
        caption = line.mid(hashes).trimmed();
        // In "# May ##" the run starts after a blank, so "May" is left; in "# C#" it follows a
        // letter and stays. A heading of nothing but "#" ends up empty.
        qsizetype end = caption.size();
        while (end > 0 && caption[end - 1] == u'#')
            --end;
        if (end == 0 || caption[end - 1] == u' ')
            caption = caption.left(end).trimmed();
    } else {
        caption = line;
    }
    // The heading's or line's text without its Markdown: "*May*" is "May", "\*" is "*".
    if (!caption.isEmpty()) {
        QTextDocument document;
        readMarkdown(document, caption);
        caption = document.toPlainText().trimmed();
    }
    caption.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Whatever follows the caption's line is the body; only blank lines were skipped before it.
    return { caption, lines.mid(first + 1).join(QLatin1Char('\n')) };
}

// Finds the relation with this caption or makes one. The first match in the project's order wins,
// and known spares later edges with the same label the search. A new relation is an edit of the
// project, so the caller must have its edit group open.
TRelationItem *relationNamed(
    TContainer &project, const std::string &caption, std::map<std::string, TRelationItem *> &known)
{
    if (const auto it = known.find(caption); it != known.end())
        return it->second;
    TRelationItem *found = nullptr;
    for (int32_t i = 0; i < project.RelationCount() && !found; ++i) {
        if (project.Relation(i)->Caption() == caption)
            found = project.Relation(i);
    }
    if (!found) {
        TRelation relation = DefaultRelation;
        relation.Caption = caption;
        found = project.Edits().NewRelation(relation);
    }
    known.emplace(caption, found);
    return found;
}

} // namespace

QString markdownOf(std::string_view rtf)
{
    if (rtf.empty())
        return {};
    QTextDocument document;
    RichText::load(document, rtf);
    QString markdown = document.toMarkdown(QTextDocument::MarkdownDialectGitHub);
    // Blanks and line ends at the close are dropped, so a body of nothing but those comes out
    // empty, which noteNode relies on to choose the node type.
    while (!markdown.isEmpty() && markdown.back().isSpace())
        markdown.chop(1);
    return markdown;
}

std::string rtfOf(const QString &markdown)
{
    // Blank Markdown gives an empty string rather than the RTF of an empty document, matching what
    // markdownOf does with empty input.
    if (markdown.trimmed().isEmpty())
        return {};
    QTextDocument document;
    readMarkdown(document, markdown);
    return RichText::save(document);
}

// Walks the sheet's positions once, collecting nodes and links, and writes the edges only
// afterwards, when every note has its id.
JsonCanvas::Document exportSheet(TContainer &project, TSheetItem *sheet)
{
    JsonCanvas::Document canvas;
    std::unordered_set<TNoteItem *> done;
    std::vector<std::pair<int32_t, TLinkItem *>> links;
    std::unordered_map<TNoteItem *, QString> ids;
    std::vector<JsonCanvas::Edge> attachmentEdges;
    for (int32_t i = 0; i < sheet->PositionCount(); ++i) {
        TNoteItem *note = sheet->Position(i)->Note();
        // A note may have several positions on the sheet but gets one node; its place comes from
        // PositionOf, whichever position led here.
        if (!note->IsPlacedOn(sheet) || !done.insert(note).second)
            continue;
        const TPosItem *pos = project.PositionOf(note, sheet);
        canvas.nodes.push_back(noteNode(project, note, pos));
        // A copy, because the attachment nodes pushed below can move the vector's elements.
        const QString id = canvas.nodes.back().id;
        ids.emplace(note, id);
        for (int32_t a = 0; a < note->AttachmentCount(); ++a) {
            const TAttachItem *attachment = note->Attachment(a);
            JsonCanvas::Node node;
            node.id = QStringLiteral("%1-attachment-%2").arg(id).arg(a);
            node.x = pos->X() + note->Width() + AttachmentGap;
            node.y = pos->Y() + a * (AttachmentHeight + AttachmentSpacing);
            node.width = AttachmentWidth;
            node.height = AttachmentHeight;
            // Kind 1 holds a web address, other kinds are written as files; importCanvas sets 1
            // and 0 to match.
            if (attachment->AttachKind() == 1) {
                node.type = NodeType::Link;
                node.url = text(attachment->Target());
            } else {
                node.type = NodeType::File;
                node.file = text(attachment->Target());
            }
            canvas.nodes.push_back(node);
            JsonCanvas::Edge edge;
            edge.id = node.id + QStringLiteral("-edge");
            edge.fromNode = id;
            edge.toNode = node.id;
            edge.toEnd = QStringLiteral("arrow");
            attachmentEdges.push_back(edge);
        }
        // Taking only outgoing links, and each note once, collects a link once although it has two
        // ends.
        for (int32_t l = 0; l < note->LinkOutCount(); ++l) {
            TLinkItem *link = note->LinkOut(l);
            if (project.IsLinkVisibleOn(link, sheet))
                links.emplace_back(project.Links().IndexOf(link), link);
        }
    }
    // Sorted by pool index, so the order of the edges does not depend on the order of the
    // positions.
    std::sort(links.begin(), links.end());
    for (const auto &[index, link] : links) {
        JsonCanvas::Edge edge;
        edge.id = QStringLiteral("link-%1").arg(index);
        // Both notes must have been given an id above, otherwise at throws; the visibility test
        // has to let through only links with both ends placed.
        edge.fromNode = ids.at(link->FromNote());
        edge.toNode = ids.at(link->ToNote());
        edge.toEnd = QStringLiteral("arrow");
        edge.color = JsonCanvas::colorText(link->LineColor());
        edge.label = text(link->Relation()->Caption());
        canvas.edges.push_back(edge);
    }
    canvas.edges.insert(canvas.edges.end(), attachmentEdges.begin(), attachmentEdges.end());
    return canvas;
}

// Throws when the file cannot be written in full. QSaveFile replaces the target only on commit, so
// an open or write that fails leaves an existing file as it was.
void exportFile(TContainer &project, TSheetItem *sheet, const QString &path)
{
    const QByteArray json = JsonCanvas::write(exportSheet(project, sheet));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// Each node becomes a note, including attachment nodes written by exportSheet, which come back as
// notes of their own linked to the first. Relative file paths are resolved against folder.
TSheetItem *importCanvas(TContainer &project, const JsonCanvas::Document &canvas,
    const std::string &caption, const QString &folder)
{
    // Everything is worked out before the first change, so that a fault adds nothing.
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    // The bounds start from the first node and not from 0: nodes spanning 500 to 700 must give a
    // width of 200 plus the margin, not 700.
    bool first = true;
    for (const JsonCanvas::Node &node : canvas.nodes) {
        // Measured with the enlarged size the note will get, so that a tiny node at the edge still
        // fits the sheet.
        const int64_t r = int64_t(node.x) + std::max(node.width, SmallestBox);
        const int64_t b = int64_t(node.y) + std::max(node.height, SmallestBox);
        left = first ? node.x : std::min<int64_t>(left, node.x);
        top = first ? node.y : std::min<int64_t>(top, node.y);
        right = first ? r : std::max(right, r);
        bottom = first ? b : std::max(bottom, b);
        first = false;
    }
    TSheet sheetRecord = DefaultSheet;
    sheetRecord.Caption = caption;
    // A canvas without nodes keeps the default sheet's size.
    if (!first) {
        // Nodes from -100 to 200 and from 400 to 600 give 600 + 100 + 20 = 720, and the second is
        // placed at 500.
        const int64_t width = right - left + SheetMargin;
        const int64_t height = bottom - top + SheetMargin;
        if (width > LargestSheet || height > LargestSheet)
            throw JsonCanvas::FormatError(QStringLiteral("the canvas spans %1 x %2 units; a sheet "
                                                         "can hold at most %3 on a side")
                                              .arg(width)
                                              .arg(height)
                                              .arg(LargestSheet)
                                              .toStdString());
        // The limit just checked makes this narrowing exact, and that of the placed positions
        // further down too.
        sheetRecord.Width = static_cast<int32_t>(width);
        sheetRecord.Height = static_cast<int32_t>(height);
    }

    // Stays open until the function returns, so the sheet, notes, relations and links belong to
    // one step of the history.
    TEditGroup step(project.History(), "Import Canvas \"" + caption + "\"");
    TSheetItem *sheet = project.Edits().NewSheet(sheetRecord);
    std::unordered_map<QString, TNoteItem *> notes;
    // Groups first, so that they are drawn beneath the notes they hold.
    std::vector<const JsonCanvas::Node *> order;
    // Two passes instead of a sort keep the document's order within the groups and within the
    // rest.
    for (const JsonCanvas::Node &node : canvas.nodes) {
        if (node.type == NodeType::Group)
            order.push_back(&node);
    }
    for (const JsonCanvas::Node &node : canvas.nodes) {
        if (node.type != NodeType::Group)
            order.push_back(&node);
    }
    for (const JsonCanvas::Node *node : order) {
        TNote record = DefaultNote;
        record.Width = std::max(node->width, SmallestBox);
        record.Height = std::max(node->height, SmallestBox);
        if (!node->color.isEmpty())
            record.Color = *JsonCanvas::colorValue(node->color);
        // Filled in below but created only after the note, which it has to point to.
        TAttachment attachment = DefaultAttachment;
        bool attach = false;
        switch (node->type) {
        case NodeType::Text: {
            const auto [title, body] = splitCaption(node->text);
            record.Caption = bytes(title);
            record.Text = rtfOf(body);
            break;
        }
        case NodeType::File: {
            // With the folder /a/b, "../c.png" becomes /a/c.png; an absolute path is kept as
            // written.
            const QString file = QDir::isAbsolutePath(node->file)
                ? node->file
                : QDir::cleanPath(QDir(folder).absoluteFilePath(node->file));
            record.Caption = bytes(QFileInfo(file).fileName());
            // A file that is missing or is no readable image still gives a note with the file
            // attached, just without a picture.
            if (QImageReader(file).canRead())
                record.PictureFile = bytes(file);
            attachment.Caption = record.Caption;
            attachment.Target = bytes(file);
            attachment.AttachKind = 0;
            attach = true;
            break;
        }
        case NodeType::Link:
            record.Caption = bytes(node->url);
            attachment.Caption = record.Caption;
            attachment.Target = bytes(node->url);
            attachment.AttachKind = 1;
            attach = true;
            break;
        case NodeType::Group:
            if (!node->label.isEmpty())
                record.Caption = bytes(node->label);
            // Links are drawn beneath every note: a box around other notes would hide the
            // links between them, so such a group keeps only its top as a labelled strip.
            if (holdsOthers(*node, canvas.nodes))
                record.Height = std::min(record.Height, GroupStripHeight);
            break;
        }
        TNoteItem *note = project.Edits().NewNote(record);
        if (attach) {
            attachment.Note = note;
            project.Edits().NewAttachment(attachment);
        }
        // Subtracting the canvas's left and top moves negative coordinates onto the sheet, which
        // starts at 0.
        project.Edits().PlaceNote(
            note, sheet, static_cast<int32_t>(node->x - left), static_cast<int32_t>(node->y - top));
        notes.emplace(node->id, note);
    }

    std::map<std::string, TRelationItem *> relations;
    for (const JsonCanvas::Edge &edge : canvas.edges) {
        // An edge with arrows at both ends, or at neither, runs from its from-node to its to-node
        // and makes one link.
        TNoteItem *from = notes.at(edge.fromNode);
        TNoteItem *to = notes.at(edge.toNode);
        // An arrow only at the start means the edge points the other way.
        if (edge.fromEnd == QLatin1String("arrow") && edge.toEnd == QLatin1String("none"))
            std::swap(from, to);
        if (from == to)
            continue; // a note is not linked to itself
        // Edges without a label all share one relation.
        TRelationItem *relation = relationNamed(project,
            edge.label.isEmpty() ? std::string(UnlabelledRelation) : bytes(edge.label), relations);
        // A repeated edge with the same ends and relation adds nothing, so the first one's colour
        // stays.
        if (project.LinkExists(from, to, relation, sheet))
            continue;
        TLinkLook look;
        if (!edge.color.isEmpty())
            look.LineColor = *JsonCanvas::colorValue(edge.color);
        project.Edits().CreateLink(from, to, sheet, relation, &look);
    }
    return sheet;
}

// The file is read and parsed before the project is touched. The sheet is named after the file
// without its last suffix: "plan.v2.canvas" gives "plan.v2".
TSheetItem *importFile(TContainer &project, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    const JsonCanvas::Document canvas = JsonCanvas::read(file.readAll());
    const QFileInfo info(path);
    return importCanvas(project, canvas, bytes(info.completeBaseName()), info.absolutePath());
}

// Places count from 0 and go before captions: "2" is the third sheet even if another is captioned
// "2". A number beyond the last place, such as "2024", is still looked up as a caption. Null when
// nothing matches.
TSheetItem *findSheet(const TContainer &project, const QString &placeOrCaption)
{
    bool isNumber = false;
    // The flag is needed because toInt also returns 0, a valid place, for text that is no number.
    const int place = placeOrCaption.toInt(&isNumber);
    if (isNumber && place >= 0 && place < project.SheetCount())
        return project.Sheet(place);
    const std::string caption = bytes(placeOrCaption);
    for (int32_t i = 0; i < project.SheetCount(); ++i) {
        if (project.Sheet(i)->Caption() == caption)
            return project.Sheet(i);
    }
    return nullptr;
}

} // namespace CanvasExchange
