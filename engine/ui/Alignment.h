#pragma once
// TextAnchor: where content sits inside a rectangle (text in its box, children in a layout group).
#include "engine/math/Types.h"

#include <cstdint>

namespace Engine {

enum class TextAnchor : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// 0, 0.5 or 1 per axis: x from the left, y from the top.
inline Vec2 AlignmentFactors(TextAnchor a)
{
    const int i = static_cast<int>(a);
    return Vec2(static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f);
}

} // namespace Engine
