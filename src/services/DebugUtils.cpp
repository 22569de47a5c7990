/*
 * Draws a wire sphere as line segments along three circles, one in each coordinate plane. The unit
 * points are computed once and shared; each draw scales them by the radius, moves them to the
 * position and joins neighbours.
 */
#include "src/services/DebugUtils.h"

#include "engine/render/DebugDraw.h"

#include <cmath>
#include <numbers>

namespace Services {

std::vector<Engine::Vec4> DebugUtils::MakeUnitSphere(int len)
{
    if (len <= 0) return {};
    std::vector<Engine::Vec4> points(static_cast<std::size_t>(3 * len));
    for (int i = 0; i < len; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(len) * 2.0f * std::numbers::pi_v<float>;
        const float c = std::cos(a), s = std::sin(a);
        // With len 16 and i = 4 the angle is a quarter turn, so, up to rounding, (0, 1, 0), (0, 0,
        // 1) and (1, 0, 0) go to 4, 20 and 36.
        points[i] = {c, s, 0.0f, 1.0f};
        points[len + i] = {0.0f, c, s, 1.0f};
        points[2 * len + i] = {s, 0.0f, c, 1.0f};
    }
    return points;
}

const std::vector<Engine::Vec4>& DebugUtils::UnitSphere()
{
    static const std::vector<Engine::Vec4> s_UnitSphere = MakeUnitSphere(16);
    return s_UnitSphere;
}

void DebugUtils::DrawSphere(const Engine::Vec3& pos, float radius, const Engine::Color& color, float duration)
{
    const std::vector<Engine::Vec4>& points = UnitSphere();
    const std::size_t len = points.size() / 3;
    const auto at = [&](std::size_t index) { return pos + radius * Engine::Vec3(points[index]); };
    for (std::size_t i = 0; i < len; ++i) {
        // The modulo closes the circle: of 16 points, 15 joins back to 0.
        const std::size_t next = (i + 1) % len;
        for (std::size_t circle = 0; circle < 3; ++circle) {
            Engine::DebugDraw::Line(at(circle * len + i), at(circle * len + next), color, duration);
        }
    }
}

} // namespace Services
