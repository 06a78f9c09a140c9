#include "drawing/BSpline.h"

#include "model/ModelHost.h"

#include <algorithm>
#include <cmath>

namespace {
TMessageSink *g_messages = nullptr;
}

void TBSpline::SetMessageSink(TMessageSink *sink)
{
    g_messages = sink;
}

TBSpline::TBSpline()
    : Vertices(MaxVertices + 2)
{ }

void TBSpline::AddVertex(const TVertex &v)
{
    if (VertexCount >= MaxVertices) {
        if (g_messages)
            g_messages->ShowErrorMessage("Maximum number of vertices reached...");
        return;
    }
    ++VertexCount;
    Vertices[static_cast<size_t>(VertexCount)] = v;
    UpdateEnds();
}

void TBSpline::UpdateEnds()
{
    if (VertexCount < 2)
        return;
    // Reflections computed wide, stored as floats.
    auto reflect = [](const TVertex &a, const TVertex &b) {
        return TVertex { static_cast<float>(2.0L * a.x - b.x), static_cast<float>(2.0L * a.y - b.y),
            static_cast<float>(2.0L * a.z - b.z) };
    };
    const auto n = static_cast<size_t>(VertexCount);
    Vertices[0] = reflect(Vertices[1], Vertices[2]);
    Vertices[n + 1] = reflect(Vertices[n], Vertices[n - 1]);
}

TBSpline::TWeights TBSpline::Weights(int32_t vertexCount, float t)
{
    TWeights weights;
    const float s = static_cast<float>(vertexCount - 1) * t;
    const auto k = static_cast<int32_t>(s);
    // Of the six candidates k - 2 .. k + 3 only k .. k + 3 can lie closer than 2 to s (for t in
    // [0, 1]); the others are still tested for t outside it.
    const int32_t first = s >= 0 ? k : k - 2;
    for (int32_t i = first; i <= k + 3; ++i) {
        const double u = std::fabs(static_cast<double>(s) - (i - 1));
        if (u >= 2.0)
            continue;
        if (i < 0 || i > vertexCount + 1)
            continue; // only reachable for t outside [0, 1]
        weights.Index[weights.Count] = i;
        weights.W[weights.Count] = u < 1.0 ? 2.0 / 3.0 - u * u + u * u * u / 2.0
                                           : (2.0 - u) * (2.0 - u) * (2.0 - u) / 6.0;
        ++weights.Count;
    }
    return weights;
}

TVertex TBSpline::Evaluate(const TWeights &weights) const
{
    TVertex result;
    for (int32_t j = 0; j < weights.Count; ++j) {
        const TVertex &v = Vertices[static_cast<size_t>(weights.Index[j])];
        const double w = weights.W[j];
        // Each partial sum is kept as a float, as the curve is specified in 32-bit floats.
        result.x = static_cast<float>(result.x + w * v.x);
        result.y = static_cast<float>(result.y + w * v.y);
        result.z = static_cast<float>(result.z + w * v.z);
    }
    return result;
}

TVertex TBSpline::Evaluate(float t) const
{
    // With fewer than two vertices the phantoms are stale: the curve is its one vertex, or none.
    if (VertexCount < 2)
        return VertexCount == 1 ? Vertices[1] : TVertex {};
    return Evaluate(Weights(VertexCount, t));
}

TVertex TBSpline::GetVertex(int32_t i) const
{
    if (i < 0 || i > MaxVertices + 1)
        return {};
    return Vertices[static_cast<size_t>(i)];
}

void TBSpline::Bounds(float &minX, float &minY, float &maxX, float &maxY) const
{
    minX = minY = maxX = maxY = 0;
    if (VertexCount == 0)
        return;
    const int32_t first = VertexCount >= 2 ? 0 : 1;
    const int32_t last = VertexCount >= 2 ? VertexCount + 1 : 1;
    minX = maxX = Vertices[static_cast<size_t>(first)].x;
    minY = maxY = Vertices[static_cast<size_t>(first)].y;
    for (int32_t i = first + 1; i <= last; ++i) {
        const TVertex &v = Vertices[static_cast<size_t>(i)];
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
}
