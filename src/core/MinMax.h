#pragma once
// MinMax ranges with random draws, authored as {"min": a, "max": b}.
//
//   FloatMinMax m_ReactionTime{0.2f, 0.5f};
//   float wait = m_ReactionTime.GetRandom();   // 0.2 .. 0.5, both included
//   IntMinMax burst{2, 4};                     // 2, 3 or 4
//
// Both bounds are included for floats and integers alike. Draws come from the game's random
// generator.
#include "engine/core/Reflected.h"

namespace Controller::Utils {

template <typename T>
class MinMax : public Engine::Reflected {
public:
    // Authored (lower-case names, as the data has them).
    T min{};
    T max{};

    MinMax() = default;
    MinMax(T minValue, T maxValue) : min(minValue), max(maxValue) {}

    T Min() const { return min; }
    T Max() const { return max; }
    virtual T GetRandom() const = 0;
};

class FloatMinMax final : public MinMax<float> {
public:
    using MinMax::MinMax;
    float GetRandom() const override;
};

class IntMinMax final : public MinMax<int> {
public:
    using MinMax::MinMax;
    int GetRandom() const override;
};

} // namespace Controller::Utils
