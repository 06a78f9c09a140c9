/*
 * Turns JSON Canvas text into Document structs and back, and converts canvas colours. Reading
 * parses the JSON, reads the nodes while gathering their ids in a set, then reads the edges
 * against that set, so nodes are handled first even when the file lists its edges earlier. Small
 * helpers fetch and check one field at a time and throw FormatError with the node or edge named,
 * so a half-read document is not returned. Writing maps the structs back field by field and leaves
 * out optional fields that are empty.
 */
#include "exchange/JsonCanvas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <array>
#include <cmath>

namespace JsonCanvas {

namespace {

// The six presets as the reference viewer shows them: red, orange, yellow, green, cyan, purple.
constexpr std::array<int32_t, 6> PresetRgb
    = { 0xFB464C, 0xE9973F, 0xE0DE71, 0x44CF6E, 0x53DFDD, 0xA882FF };

[[noreturn]] void fail(const QString &text)
{
    throw FormatError(text.toStdString());
}

// Names an item for messages: by its id once that is known, else by its place counted from 1, so
// index 0 gives "node 1" and the id a gives node "a". Passing both texts to one arg call keeps an
// id that contains "%1" from being filled in again.
QString where(const char *kind, qsizetype index, const QString &id)
{
    return id.isEmpty() ? QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(index + 1)
                        : QStringLiteral("%1 \"%2\"").arg(QLatin1String(kind), id);
}

// Refuses only a missing field. A JSON null is a value and passes here; the type checks of the
// callers then refuse it.
QJsonValue required(const QJsonObject &object, const QString &place, const char *field)
{
    const QJsonValue value = object.value(QLatin1String(field));
    if (value.isUndefined())
        fail(QStringLiteral("%1 has no \"%2\"").arg(place, QLatin1String(field)));
    return value;
}

// An empty string counts as present; a caller that needs more, as readNode does for ids, has to
// check it itself.
QString requiredString(const QJsonObject &object, const QString &place, const char *field)
{
    const QJsonValue value = required(object, place, field);
    if (!value.isString())
        fail(QStringLiteral("%1: \"%2\" is not a string").arg(place, QLatin1String(field)));
    return value.toString();
}

// Missing, null and "" all come back as an empty string, which the structs use for "not set". A
// value of another type is still an error.
QString optionalString(const QJsonObject &object, const QString &place, const char *field)
{
    const QJsonValue value = object.value(QLatin1String(field));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        fail(QStringLiteral("%1: \"%2\" is not a string").arg(place, QLatin1String(field)));
    return value.toString();
}

/** Whole numbers as the format asks; a fraction some writers leave is rounded, not refused. */
int32_t requiredInteger(const QJsonObject &object, const QString &place, const char *field)
{
    const QJsonValue value = required(object, place, field);
    if (!value.isDouble())
        fail(QStringLiteral("%1: \"%2\" is not a number").arg(place, QLatin1String(field)));
    // With the default rounding mode halves go to the even neighbour: 10.5 becomes 10 and 11.5
    // becomes 12.
    const double number = std::nearbyint(value.toDouble());
    // Far enough inside 32 bits that sums of a position and a size cannot overflow.
    constexpr double Limit = 1e9;
    // The test is put as "not within the limits" so that a NaN would fail it too. At the limits a
    // position plus a size is 2,000,000,000, still below the 32-bit maximum of 2,147,483,647. The
    // check has to precede the cast, which is undefined for values that do not fit.
    if (!(number >= -Limit && number <= Limit))
        fail(QStringLiteral("%1: \"%2\" is out of range").arg(place, QLatin1String(field)));
    return static_cast<int32_t>(number);
}

// The text is only checked and then kept as written, so a preset "4" stays "4" and is written back
// as such.
QString checkedColor(const QJsonObject &object, const QString &place)
{
    const QString color = optionalString(object, place, "color");
    if (!color.isEmpty() && !colorValue(color))
        fail(QStringLiteral("%1: the colour \"%2\" is neither a preset 1 to 6 nor #RRGGBB")
                 .arg(place, color));
    return color;
}

// An empty result means the field is not set and no default is filled in. The comparison is
// case-sensitive: "Top" is refused where "top" is allowed. No return follows the last call because
// fail does not return.
QString checkedChoice(const QJsonObject &object, const QString &place, const char *field,
    std::initializer_list<const char *> choices)
{
    const QString value = optionalString(object, place, field);
    if (value.isEmpty())
        return value;
    for (const char *choice : choices) {
        if (value == QLatin1String(choice))
            return value;
    }
    fail(QStringLiteral("%1: \"%2\" cannot be \"%3\"").arg(place, QLatin1String(field), value));
}

// The id comes first so that later messages can name the node by it. The type then decides which
// further fields are read; a "url" in a text node, for example, is ignored.
Node readNode(const QJsonValue &value, qsizetype index)
{
    if (!value.isObject())
        fail(QStringLiteral("node %1 is not an object").arg(index + 1));
    const QJsonObject object = value.toObject();
    const QString id = requiredString(object, where("node", index, {}), "id");
    if (id.isEmpty())
        fail(QStringLiteral("node %1 has an empty \"id\"").arg(index + 1));
    const QString place = where("node", index, id);
    Node node;
    node.id = id;
    const QString type = requiredString(object, place, "type");
    if (type == QLatin1String("text"))
        node.type = NodeType::Text;
    else if (type == QLatin1String("file"))
        node.type = NodeType::File;
    else if (type == QLatin1String("link"))
        node.type = NodeType::Link;
    else if (type == QLatin1String("group"))
        node.type = NodeType::Group;
    else
        fail(QStringLiteral("%1 has the unknown type \"%2\"").arg(place, type));
    node.x = requiredInteger(object, place, "x");
    node.y = requiredInteger(object, place, "y");
    node.width = requiredInteger(object, place, "width");
    node.height = requiredInteger(object, place, "height");
    // Zero is a valid width or height.
    if (node.width < 0 || node.height < 0)
        fail(QStringLiteral("%1 has a negative size").arg(place));
    node.color = checkedColor(object, place);
    // The type is certain here, as an unknown one has already thrown. Fields belonging to the
    // other types keep their empty defaults.
    switch (node.type) {
    case NodeType::Text:
        node.text = requiredString(object, place, "text");
        break;
    case NodeType::File:
        node.file = requiredString(object, place, "file");
        node.subpath = optionalString(object, place, "subpath");
        break;
    case NodeType::Link:
        node.url = requiredString(object, place, "url");
        break;
    case NodeType::Group:
        node.label = optionalString(object, place, "label");
        node.background = optionalString(object, place, "background");
        node.backgroundStyle
            = checkedChoice(object, place, "backgroundStyle", { "cover", "ratio", "repeat" });
        break;
    }
    return node;
}

// Needs the ids of the complete node list, since an edge may name a node from anywhere in it. Both
// ends may name the same node.
Edge readEdge(const QJsonValue &value, qsizetype index, const QSet<QString> &nodes)
{
    if (!value.isObject())
        fail(QStringLiteral("edge %1 is not an object").arg(index + 1));
    const QJsonObject object = value.toObject();
    const QString id = requiredString(object, where("edge", index, {}), "id");
    const QString place = where("edge", index, id);
    Edge edge;
    edge.id = id;
    edge.fromNode = requiredString(object, place, "fromNode");
    edge.toNode = requiredString(object, place, "toNode");
    for (const QString *end : { &edge.fromNode, &edge.toNode }) {
        if (!nodes.contains(*end))
            fail(QStringLiteral("%1 names the node \"%2\", which does not exist").arg(place, *end));
    }
    // Sides and ends that the file leaves out stay empty, so they are left out again when the edge
    // is written.
    const auto sides = { "top", "right", "bottom", "left" };
    edge.fromSide = checkedChoice(object, place, "fromSide", sides);
    edge.toSide = checkedChoice(object, place, "toSide", sides);
    edge.fromEnd = checkedChoice(object, place, "fromEnd", { "none", "arrow" });
    edge.toEnd = checkedChoice(object, place, "toEnd", { "none", "arrow" });
    edge.color = checkedColor(object, place);
    edge.label = optionalString(object, place, "label");
    return edge;
}

// A missing or null array is treated as empty, so the file "{}" reads as a canvas without nodes
// and edges.
QJsonArray arrayOf(const QJsonObject &top, const char *field)
{
    const QJsonValue value = top.value(QLatin1String(field));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        fail(QStringLiteral("\"%1\" is not an array").arg(QLatin1String(field)));
    return value.toArray();
}

// The counterpart of optionalString: what was read as empty is not written, so an absent field
// stays absent after reading and writing.
void putOptional(QJsonObject &object, const char *field, const QString &value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(field), value);
}

} // namespace

Document read(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("the file is not valid JSON (%1 at byte %2)")
                 .arg(error.errorString())
                 .arg(error.offset));
    if (!parsed.isObject())
        fail(QStringLiteral("the file does not hold a JSON object"));
    const QJsonObject top = parsed.object();
    Document document;
    QSet<QString> ids;
    const QJsonArray nodes = arrayOf(top, "nodes");
    document.nodes.reserve(static_cast<size_t>(nodes.size()));
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        Node node = readNode(nodes.at(i), i);
        if (ids.contains(node.id))
            fail(QStringLiteral("two nodes have the id \"%1\"").arg(node.id));
        // The id must be recorded before the node is moved into the document, because the move may
        // leave node.id empty.
        ids.insert(node.id);
        document.nodes.push_back(std::move(node));
    }
    const QJsonArray edges = arrayOf(top, "edges");
    document.edges.reserve(static_cast<size_t>(edges.size()));
    // By now ids holds the id of each node in the file, so edges to nodes listed late are found as
    // well.
    for (qsizetype i = 0; i < edges.size(); ++i)
        document.edges.push_back(readEdge(edges.at(i), i, ids));
    return document;
}

QByteArray write(const Document &document)
{
    QJsonArray nodes;
    for (const Node &node : document.nodes) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), node.id);
        // Indexed by the value of NodeType, so the order here must match the order of the
        // enumerators. A new type needs an entry here and a case in both switches.
        static const char *const types[] = { "text", "file", "link", "group" };
        object.insert(QStringLiteral("type"), QLatin1String(types[static_cast<int>(node.type)]));
        object.insert(QStringLiteral("x"), node.x);
        object.insert(QStringLiteral("y"), node.y);
        object.insert(QStringLiteral("width"), node.width);
        object.insert(QStringLiteral("height"), node.height);
        putOptional(object, "color", node.color);
        switch (node.type) {
        case NodeType::Text:
            // Fields that readNode requires are inserted even when empty; leaving out an empty
            // text would make the file unreadable for read.
            object.insert(QStringLiteral("text"), node.text);
            break;
        case NodeType::File:
            object.insert(QStringLiteral("file"), node.file);
            putOptional(object, "subpath", node.subpath);
            break;
        case NodeType::Link:
            object.insert(QStringLiteral("url"), node.url);
            break;
        case NodeType::Group:
            putOptional(object, "label", node.label);
            putOptional(object, "background", node.background);
            putOptional(object, "backgroundStyle", node.backgroundStyle);
            break;
        }
        nodes.append(object);
    }
    QJsonArray edges;
    for (const Edge &edge : document.edges) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), edge.id);
        object.insert(QStringLiteral("fromNode"), edge.fromNode);
        object.insert(QStringLiteral("toNode"), edge.toNode);
        putOptional(object, "fromSide", edge.fromSide);
        putOptional(object, "toSide", edge.toSide);
        putOptional(object, "fromEnd", edge.fromEnd);
        putOptional(object, "toEnd", edge.toEnd);
        putOptional(object, "color", edge.color);
        putOptional(object, "label", edge.label);
        edges.append(object);
    }
    // QJsonObject keeps its keys sorted, so the order of the insert calls does not set the order
    // of fields in the file. The arrays do keep the order of the nodes and edges.
    QJsonObject top;
    top.insert(QStringLiteral("nodes"), nodes);
    top.insert(QStringLiteral("edges"), edges);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

std::optional<int32_t> colorValue(const QString &color)
{
    // Swaps the red and blue bytes and leaves green in place: 0xFB464C becomes 0x4C46FB.
    auto bgr
        = [](int32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); };
    // A single digit is a preset, and "1" maps to index 0. Other single characters fall through to
    // the length test and give no colour.
    if (color.size() == 1 && color[0] >= u'1' && color[0] <= u'6')
        return bgr(PresetRgb[static_cast<size_t>(color[0].unicode() - u'1')]);
    if (color.size() != 7 || color[0] != u'#')
        return std::nullopt;
    int32_t rgb = 0;
    for (qsizetype i = 1; i < 7; ++i) {
        // A failed conversion yields 0, the same as the digit 0, so the character test below is
        // what tells a bad character from a zero.
        const int digit = QStringView(color).mid(i, 1).toInt(nullptr, 16);
        const char16_t c = color[i].unicode();
        const bool hex
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
        // Six digits build up at most 0xFFFFFF. "#1A2B3C" gives 0x1A2B3C, returned as 0x3C2B1A.
        rgb = rgb * 16 + digit;
    }
    return bgr(rgb);
}

// The reverse of colorValue for "#RRGGBB": 0x3C2B1A gives "#1A2B3C". The padding to two digits
// keeps a part of 5 as "05", and bits above the lowest 24 are ignored. A preset is not found
// again: the value of "1" comes back as "#FB464C".
QString colorText(int32_t color)
{
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace JsonCanvas
