#pragma once
// Probability: weighted random choice.
//
//   struct Strafe : IWeightItem { float m_Weight = 1; float Weight() const override { return m_Weight; } };
//   const Strafe* s = Probability::GetWeighted(m_Strafes);   // vector<Strafe> or vector<Strafe*>
//
// Items are anything with a float Weight() (or Probability()) member, held by value or by
// pointer (null pointers weigh nothing). The result points at the chosen element (for a
// container of pointers: is the chosen pointer); null for an empty container.
// Draws from the game's random generator.
#include "src/core/Random.h"

#include <cstddef>
#include <iterator>
#include <ranges>
#include <type_traits>

namespace Controller::Utils {

struct IWeightItem {
    virtual ~IWeightItem() = default;
    virtual float Weight() const = 0;
};

struct IProbabilityItem {
    virtual ~IProbabilityItem() = default;
    virtual float Probability() const = 0;
};

namespace Detail {
template <typename E>
auto ElementPointer(E& element)
{
    if constexpr (std::is_pointer_v<std::remove_cv_t<E>>) {
        return element;
    } else {
        return &element;
    }
}

template <typename E>
float WeightOf(const E& element)
{
    if constexpr (std::is_pointer_v<E>) {
        return element ? element->Weight() : 0.0f;
    } else {
        return element.Weight();
    }
}

template <typename E>
float ProbabilityOf(const E& element)
{
    if constexpr (std::is_pointer_v<E>) {
        return element ? element->Probability() : 0.0f;
    } else {
        return element.Probability();
    }
}
} // namespace Detail

struct Probability {
    // Each element with probability weight / total weight: walking in order, draw r in
    // [0, total] and take the element when r < its weight, else drop its weight from the total.
    // When rounding (or a draw exactly at the top) leaves nothing chosen, the last element with
    // a positive weight is taken (a uniform pick when no weight is positive).
    template <std::ranges::random_access_range R>
    static auto GetWeighted(R&& items) -> decltype(Detail::ElementPointer(*std::ranges::begin(items)))
    {
        using Result = decltype(Detail::ElementPointer(*std::ranges::begin(items)));
        const auto count = static_cast<std::ptrdiff_t>(std::ranges::size(items));
        if (count == 0) {
            return Result{};
        }
        float total = 0.0f;
        for (auto& element : items) {
            total += Detail::WeightOf(element);
        }
        std::ptrdiff_t lastPositive = -1;
        auto it = std::ranges::begin(items);
        for (std::ptrdiff_t i = 0; i < count; ++i, ++it) {
            const float weight = Detail::WeightOf(*it);
            if (weight > 0.0f) {
                lastPositive = i;
            }
            if (Corekit::Random::RangeFloat(0.0f, total) < weight) {
                return Detail::ElementPointer(*it);
            }
            total -= weight;
        }
        const std::ptrdiff_t pick = lastPositive >= 0 ? lastPositive : Corekit::Random::RangeInt(0, static_cast<int>(count));
        return Detail::ElementPointer(*(std::ranges::begin(items) + pick));
    }

    // Draws v in [0, 1] and walks the list subtracting each Probability() until v is used up;
    // returns the element where that happened (the last one when the probabilities sum to less).
    template <std::ranges::random_access_range R>
    static auto Get(R&& items) -> decltype(Detail::ElementPointer(*std::ranges::begin(items)))
    {
        using Result = decltype(Detail::ElementPointer(*std::ranges::begin(items)));
        Result chosen{};
        float v = Corekit::Random::Value();
        for (auto& element : items) {
            chosen = Detail::ElementPointer(element);
            v -= Detail::ProbabilityOf(element);
            if (v <= 0.0f) {
                break;
            }
        }
        return chosen;
    }
};

} // namespace Controller::Utils
