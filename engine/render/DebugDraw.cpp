/*
 * Collects coloured line segments in one process-wide buffer, each with an expiry time on the
 * world's unscaled clock. Shapes are broken into calls to Line, the one place that appends, and
 * Expire removes lines whose time has come. Disabling empties the buffer and makes Line return
 * early, so it stays empty until enabled again.
 */
#include "engine/render/DebugDraw.h"

#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <cmath>
#include <vector>

namespace Engine {

namespace {
struct Lines {
    std::vector<DebugDraw::Vertex> vertices;   // two per line
    // Entry i belongs to vertices 2i and 2i + 1, so both arrays must grow, shrink and move
    // together.
    std::vector<double> expiry;                // one per line
    bool enabled = false;
    bool warned = false;
};

Lines& TheLines()
{
    static Lines lines;
    return lines;
}
} // namespace

std::uint32_t PackColor(const Color& c)
{
    // Clamping first keeps a channel from spilling into its neighbours; adding 0.5 rounds to
    // nearest, so 0.5 becomes 128.
    auto channel = [](float v) { return static_cast<std::uint32_t>(Math::Clamp01(v) * 255.0f + 0.5f); };
    return channel(c.r) | (channel(c.g) << 8) | (channel(c.b) << 16) | (channel(c.a) << 24);
}

void DebugDraw::SetEnabled(bool enabled)
{
    Lines& l = TheLines();
    l.enabled = enabled;
    // The first enable reserves room for the full line limit, so Line does not reallocate;
    // clearing keeps that capacity for later enables.
    if (enabled && l.vertices.capacity() == 0) {
        l.vertices.reserve(MaxLines * 2);
        l.expiry.reserve(MaxLines);
    }
    if (!enabled) {
        Clear();
    }
}

bool DebugDraw::IsEnabled() { return TheLines().enabled; }

void DebugDraw::Line(const Vec3& from, const Vec3& to, const Color& color, float duration)
{
    Lines& l = TheLines();
    if (!l.enabled) {
        return;
    }
    if (l.expiry.size() >= MaxLines) {
        if (!l.warned) {
            l.warned = true;
            Log::Warning("DebugDraw: more than {} lines at once; the rest are dropped", MaxLines);
        }
        return;
    }
    const std::uint32_t rgba = PackColor(color);
    l.vertices.push_back({from, rgba});
    l.vertices.push_back({to, rgba});
    const World* world = World::TryCurrent();
    const double now = world ? world->GetTime().unscaledTime : 0.0;
    // A zero or negative duration expires at the current time, so the next Expire at that time or
    // later removes the line.
    l.expiry.push_back(now + static_cast<double>(duration > 0.0f ? duration : 0.0f));
}

void DebugDraw::Ray(const Vec3& origin, const Vec3& vector, const Color& color, float duration)
{
    Line(origin, origin + vector, color, duration);
}

void DebugDraw::WireSphere(const Vec3& centre, float radius, const Color& color, float duration)
{
    constexpr int Segments = 24;
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 previous{};
        // Each circle takes 24 steps of 15 degrees; step 0 only sets the start and step 24 closes
        // the loop, so a sphere costs 72 lines.
        for (int i = 0; i <= Segments; ++i) {
            const float a = Math::Deg2Rad * 360.0f * static_cast<float>(i) / Segments;
            const float s = std::sin(a) * radius;
            const float c = std::cos(a) * radius;
            const Vec3 p = centre + (axis == 0 ? Vec3(0, s, c) : axis == 1 ? Vec3(s, 0, c) : Vec3(s, c, 0));
            if (i > 0) {
                Line(previous, p, color, duration);
            }
            previous = p;
        }
    }
}

void DebugDraw::Cross(const Vec3& point, float size, const Color& color, float duration)
{
    const float h = size * 0.5f;
    Line(point - Vec3(h, 0, 0), point + Vec3(h, 0, 0), color, duration);
    Line(point - Vec3(0, h, 0), point + Vec3(0, h, 0), color, duration);
    Line(point - Vec3(0, 0, h), point + Vec3(0, 0, h), color, duration);
}

void DebugDraw::Clear()
{
    Lines& l = TheLines();
    l.vertices.clear();
    l.expiry.clear();
}

const DebugDraw::Vertex* DebugDraw::Vertices() { return TheLines().vertices.data(); }
std::size_t DebugDraw::VertexCount() { return TheLines().vertices.size(); }

void DebugDraw::Expire(double unscaledNow)
{
    Lines& l = TheLines();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < l.expiry.size(); ++i) {
        // Survivors slide down in order: with expiries 5, 1, 7 at time 3, the 7 moves to slot 1
        // and its vertices to 2 and 3.
        if (l.expiry[i] > unscaledNow) {
            l.expiry[kept] = l.expiry[i];
            l.vertices[kept * 2] = l.vertices[i * 2];
            l.vertices[kept * 2 + 1] = l.vertices[i * 2 + 1];
            ++kept;
        }
    }
    l.expiry.resize(kept);
    l.vertices.resize(kept * 2);
}

} // namespace Engine
