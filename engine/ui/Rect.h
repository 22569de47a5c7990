/*
 * Stores one corner and a size, and works out the opposite corner and the centre on request.
 */
#pragma once
// Rect: an axis-aligned rectangle (x, y = its minimum corner).
#include "engine/math/Types.h"

namespace Engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static Rect FromMinMax(const Vec2& min, const Vec2& max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    Vec2 Min() const { return Vec2(x, y); }
    Vec2 Max() const { return Vec2(x + width, y + height); }
    Vec2 Size() const { return Vec2(width, height); }
    Vec2 Center() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
    // All four edges count as inside, so two rectangles sharing an edge both contain a point on
    // it.
    bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

} // namespace Engine
