#pragma once
// Ease: the easing curves value tweens use (the curves themselves come from tweeny).
//
//   float k = Engine::EaseFactor(Engine::Ease::QuadOut, 0.5f);   // 0.75
//
// Every curve maps 0 to 0 and 1 to 1 exactly; t outside 0..1 is clamped.
namespace Engine {

enum class Ease {
    Linear,
    QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut,
    QuartIn, QuartOut, QuartInOut,
    ExpoIn, ExpoOut, ExpoInOut,
};

// The ease a tween gets when none is asked for.
inline constexpr Ease DefaultEase = Ease::QuadOut;

// Fraction of the way from start to end at normalised time t.
float EaseFactor(Ease ease, float t);

} // namespace Engine
