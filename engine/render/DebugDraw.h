#pragma once
// DebugDraw: world-space lines for developers (ray casts, paths, view cones).
//
//   DebugDraw::Line(from, to, Color::Red);               // this frame only
//   DebugDraw::Ray(eye, forward * 10.0f, Color::Green, 2.0f);   // stays two seconds
//   DebugDraw::WireSphere(target, 0.5f, Color::Yellow);
//
// Lines are drawn by the main camera with depth testing, after the opaque scene. Storage is fixed
// (MaxLines); lines beyond it are dropped. Without a renderer (headless) every call is a no-op.
// Durations are in unscaled seconds. Main thread only.
#include "engine/math/Types.h"

#include <cstddef>
#include <cstdint>

namespace Engine {

class DebugDraw {
public:
    static constexpr std::size_t MaxLines = 16384;

    struct Vertex {
        Vec3 position;
        std::uint32_t rgba;   // packed 8-bit channels, red in the low byte
    };

    static void Line(const Vec3& from, const Vec3& to, const Color& color = Color::White, float duration = 0.0f);
    static void Ray(const Vec3& origin, const Vec3& vector, const Color& color = Color::White, float duration = 0.0f);
    static void WireSphere(const Vec3& centre, float radius, const Color& color = Color::White, float duration = 0.0f);
    static void Cross(const Vec3& point, float size, const Color& color = Color::White, float duration = 0.0f);
    static void Clear();

    // --- renderer side ------------------------------------------------------------------------
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // Two vertices per live line.
    static const Vertex* Vertices();
    static std::size_t VertexCount();
    // After a frame was drawn: drops the lines whose time is up (one-frame lines included).
    static void Expire(double unscaledNow);
};

// Packs a colour into 8-bit RGBA, red in the low byte (the vertex layout the GPU reads).
std::uint32_t PackColor(const Color& c);

} // namespace Engine
