#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

/**
 * The open interchange format for boards, JSON Canvas 1.0 (".canvas"): nodes (text, file, link
 * and group boxes at integer coordinates) and edges between them. Only the fields the format
 * defines are kept; unknown fields are ignored when reading.
 */
namespace JsonCanvas {

enum class NodeType
{
    Text,
    File,
    Link,
    Group
};

struct Node
{
    QString id;
    NodeType type = NodeType::Text;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    QString color; // empty: none; else a preset "1".."6" or "#RRGGBB"
    QString text; // text nodes: Markdown
    QString file; // file nodes
    QString subpath;
    QString url; // link nodes
    QString label; // group nodes
    QString background;
    QString backgroundStyle;
};

struct Edge
{
    QString id;
    QString fromNode;
    QString toNode;
    QString fromSide; // empty or "top", "right", "bottom", "left"
    QString toSide;
    QString fromEnd; // empty or "none", "arrow"
    QString toEnd;
    QString color;
    QString label;
};

struct Document
{
    std::vector<Node> nodes;
    std::vector<Edge> edges;
};

/** A file that is not a canvas; the text names what is wrong and where. */
struct FormatError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/**
 * Reads a canvas, checking every rule the format states: an object with arrays of nodes and
 * edges, each with its required fields of the right kinds, whole-number geometry within 32 bits,
 * unique ids and edges that name existing nodes. Throws FormatError at the first fault.
 */
Document read(const QByteArray &json);
/** The canvas as indented JSON; optional fields only when set. */
QByteArray write(const Document &document);

/** The colour of a canvas colour (a preset or "#RRGGBB"), as 0x00BBGGRR; none when malformed. */
std::optional<int32_t> colorValue(const QString &color);
/** A 0x00BBGGRR colour as "#RRGGBB". */
QString colorText(int32_t color);

} // namespace JsonCanvas
