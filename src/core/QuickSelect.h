#pragma once
// QuickSelect: the k-th smallest of the first `count` elements of a buffer, in place, in
// expected linear time, with no allocation. The weapon code walks its ray hits nearest first
// with k = 0, 1, 2, ... instead of sorting them all.
//
//   for (int k = 0; k < hitCount; ++k) {
//       RaycastHit* hit = QuickSelect::SmallestK(m_Hits, hitCount, k, RaycastHitComparer{});
//       ...
//   }
//
// The comparer returns an int: negative, zero or positive (x before, level with, after y).
// The buffer is reordered so that the elements before the returned index are not greater and
// the ones after it are not smaller. Pivots are drawn from the game's random generator.
#include "src/core/Random.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <span>
#include <utility>

namespace Controller::Utils {

struct QuickSelect {
    // The element that belongs at index min(count - 1, k) of the first `count` elements in
    // ascending order. `count` is limited to the buffer's size and k to [0, count - 1]; null
    // when there is no element to choose from.
    template <std::ranges::contiguous_range R, typename Compare>
    static auto SmallestK(R&& items, int count, int k, Compare compare) -> std::ranges::range_value_t<R>*
    {
        std::span<std::ranges::range_value_t<R>> span(std::ranges::data(items), std::ranges::size(items));
        count = std::min(count, static_cast<int>(span.size()));
        if (count < 1) {
            return nullptr;
        }
        const int last = count - 1;
        return &SmallestK(span, 0, last, std::clamp(k, 0, last), compare);
    }

    // Selection within [start, end] (both included); k must lie in that range.
    template <typename T, typename Compare>
    static T& SmallestK(std::span<T> items, int start, int end, int k, Compare compare)
    {
        while (start != end) {
            const int p = Partition(items, start, end, compare);
            if (p == k) {
                return items[static_cast<std::size_t>(k)];
            }
            if (p < k) {
                start = p + 1;
            } else {
                end = p - 1;
            }
        }
        return items[static_cast<std::size_t>(start)];
    }

    // Random-pivot partition of [start, end]; returns the pivot's final index.
    template <typename T, typename Compare>
    static int Partition(std::span<T> items, int start, int end, Compare compare)
    {
        const int pivotIndex = Corekit::Random::RangeInt(start, end + 1);
        const T pivot = items[static_cast<std::size_t>(pivotIndex)];
        Swap(items, pivotIndex, end);
        int store = start;
        for (int i = start; i < end; ++i) {
            if (compare(items[static_cast<std::size_t>(i)], pivot) < 0) {
                Swap(items, store, i);
                ++store;
            }
        }
        Swap(items, store, end);
        return store;
    }

    template <typename T>
    static void Swap(std::span<T> items, int i, int j)
    {
        using std::swap;
        swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
    }
};

} // namespace Controller::Utils
