#pragma once

#include <cstdint>
#include <vector>

class TMessageSink;

/** A curve vertex; z is always 0 in this program but carried like x and y. */
struct TVertex
{
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const TVertex &) const = default;
};

/** The smallest rectangle holding a spline's vertices. */
struct TCurveBounds
{
    float MinX = 0;
    float MinY = 0;
    float MaxX = 0;
    float MaxY = 0;
};

/**
 * A uniform cubic B-spline that passes through its first and last vertex: real vertices sit at
 * 1..VertexCount, and the two phantom vertices 0 and VertexCount + 1 are reflections that pull
 * the curve onto its ends.
 */
class TBSpline
{
public:
    static constexpr int32_t MaxVertices = 100;

    TBSpline();
    virtual ~TBSpline() = default;

    void Clear() { VertexCount = 0; }
    /** Refused with an error message when the spline already holds MaxVertices. */
    void AddVertex(const TVertex &v);
    void UpdateEnds();
    /** The point at t in [0, 1]; vertex 1 at t = 0, the last vertex at t = 1. */
    TVertex Evaluate(float t) const;

    /** The vertices that contribute to one point of the curve, with their weights. */
    struct TWeights
    {
        int32_t Count = 0;
        int32_t Index[6] = {};
        double W[6] = {};
    };
    /**
     * The weights Evaluate(t) uses on a spline of that many vertices. Curves sample the same
     * parameters over and over; their weights can be kept and applied with Evaluate(weights),
     * which gives exactly Evaluate(t).
     */
    static TWeights Weights(int32_t vertexCount, float t);
    TVertex Evaluate(const TWeights &weights) const;
    /** Vertex i, 0 .. VertexCount + 1 (phantoms included). */
    TVertex GetVertex(int32_t i) const;
    /** The smallest rectangle holding every vertex, phantoms included, which holds the curve. */
    void Bounds(float &minX, float &minY, float &maxX, float &maxY) const;
    TCurveBounds CurveBounds() const
    {
        TCurveBounds b;
        Bounds(b.MinX, b.MinY, b.MaxX, b.MaxY);
        return b;
    }

    int32_t VertexCount = 0;
    std::vector<TVertex> Vertices;

    /** Where the "too many vertices" message goes; without one it is not shown. */
    static void SetMessageSink(TMessageSink *sink);
};
