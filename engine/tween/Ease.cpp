#include "engine/tween/Ease.h"

#include <cstdint>   // tweeny uses fixed-width integers without including this
#include <tweeny/tweeny.h>

namespace Engine {

namespace {
template <typename Curve>
float Run(const Curve& curve, float t)
{
    return curve.run(t, 0.0f, 1.0f);
}
} // namespace

float EaseFactor(Ease ease, float t)
{
    // The exponential curves miss their ends by 2^-10; pin both ends for every curve.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    using E = tweeny::easing;
    switch (ease) {
    case Ease::Linear: return Run(E::linear, t);
    case Ease::QuadIn: return Run(E::quadraticIn, t);
    case Ease::QuadOut: return Run(E::quadraticOut, t);
    case Ease::QuadInOut: return Run(E::quadraticInOut, t);
    case Ease::CubicIn: return Run(E::cubicIn, t);
    case Ease::CubicOut: return Run(E::cubicOut, t);
    case Ease::CubicInOut: return Run(E::cubicInOut, t);
    case Ease::QuartIn: return Run(E::quarticIn, t);
    case Ease::QuartOut: return Run(E::quarticOut, t);
    case Ease::QuartInOut: return Run(E::quarticInOut, t);
    case Ease::ExpoIn: return Run(E::exponentialIn, t);
    case Ease::ExpoOut: return Run(E::exponentialOut, t);
    case Ease::ExpoInOut: return Run(E::exponentialInOut, t);
    }
    return t;
}

} // namespace Engine
