#pragma once
// Types: the value types every module shares.
//
//   Vec2, Vec3, Vec4, Quat, Mat4, IVec2  plain GLM types (float, column-major matrices).
//   Color                                linear RGBA in floats, 0..1 per channel.
//
// World space is left-handed, y up, +z forward, +x right; the helpers that give these axes a
// meaning (Euler angles, LookRotation, ...) are in engine/math/Math.h.
//
// Beware GLM's argument order: Quat(w, x, y, z), while the members are stored as x, y, z, w.
// GLM types are NOT initialised by their default constructor; initialise them explicitly.
//
//   Color c = Color::Red * 0.5f;                       // multiplies every channel, alpha too
//   Color d = Color::Lerp(Color::Black, Color::White, 0.25f);
//   std::optional<Color> e = Color::FromHex("#FF8000"); // nullopt for anything malformed
#include <glm/ext/quaternion_float.hpp>
#include <glm/ext/vector_int2.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string_view>

namespace Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;

struct Color {
    // Alpha defaults to opaque so that Color{1, 0, 0} is plain red.
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static const Color White;
    static const Color Black;
    static const Color Clear; // transparent black
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Gray;

    // "#RRGGBB" or "#RRGGBBAA", hex digits in either case; nullopt for anything else.
    static std::optional<Color> FromHex(std::string_view text);

    // Channel-wise interpolation; t is clamped to [0, 1].
    static constexpr Color Lerp(const Color& from, const Color& to, float t)
    {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
    }

    constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Gray{0.5f, 0.5f, 0.5f, 1.0f};

// Channel-wise, alpha included (tinting).
constexpr Color operator*(const Color& x, const Color& y)
{
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(float s, const Color& c) { return c * s; }
constexpr Color operator+(const Color& x, const Color& y)
{
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y)
{
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}

} // namespace Engine
