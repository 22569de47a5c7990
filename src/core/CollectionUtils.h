#pragma once
// CollectionUtils::Shuffle: Fisher-Yates in place, drawing from the game's random generator.
//
//   CollectionUtils::Shuffle(m_SpawnPoints);
#include "src/core/Random.h"

#include <iterator>
#include <ranges>
#include <utility>

namespace Controller::Utils {

struct CollectionUtils {
    // For i from 0 to size - 2, swaps element i with a uniformly chosen index in [i, size - 1].
    template <std::ranges::random_access_range R>
    static void Shuffle(R&& items)
    {
        const auto size = static_cast<int>(std::ranges::size(items));
        auto first = std::ranges::begin(items);
        for (int i = 0; i < size - 1; ++i) {
            const int j = Corekit::Random::RangeInt(i, size);
            using std::swap;
            swap(first[i], first[j]);
        }
    }
};

} // namespace Controller::Utils
