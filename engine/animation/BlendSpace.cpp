/*
 * Turns parameter values into child weights written to the caller's span, by interpolating along a
 * line or by comparing each child with the others in a plane. Both functions clear the whole span
 * first, so entries without a matching child stay zero. They keep no state between calls.
 */
#include "engine/animation/BlendSpace.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace Engine::BlendSpace {

void Weights1D(std::span<const float> thresholds, float x, std::span<float> weights)
{
    const std::size_t n = std::min(thresholds.size(), weights.size());
    std::fill(weights.begin(), weights.end(), 0.0f);
    if (n == 0) {
        return;
    }
    if (x <= thresholds[0]) {
        weights[0] = 1.0f;
        return;
    }
    if (x >= thresholds[n - 1]) {
        weights[n - 1] = 1.0f;
        return;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const float a = thresholds[i];
        const float b = thresholds[i + 1];
        if (x >= a && x <= b) {
            // With thresholds 0, 2, 6 and x = 3, the pair 2..6 gives f = 0.25, so the weights are
            // 0, 0.75, 0.25.
            const float f = b > a ? (x - a) / (b - a) : 0.5f;
            weights[i] = 1.0f - f;
            weights[i + 1] = f;
            return;
        }
    }
    weights[n - 1] = 1.0f;   // unsorted thresholds: fall back to the last child
}

void Weights2D(std::span<const Vec2> positions, Vec2 p, std::span<float> weights)
{
    const std::size_t n = std::min(positions.size(), weights.size());
    std::fill(weights.begin(), weights.end(), 0.0f);
    if (n == 0) {
        return;
    }
    float total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 toP = p - positions[i];
        float w = 1.0f;
        for (std::size_t j = 0; j < n && w > 0.0f; ++j) {
            if (j == i) {
                continue;
            }
            const Vec2 toJ = positions[j] - positions[i];
            const float sq = glm::dot(toJ, toJ);
            if (sq <= 0.0f) {
                continue;   // coincident children share their place
            }
            // The dot product over sq is how far p lies along the way from child i to child j. For
            // children at (0,0) and (1,0) with p = (0.25,0), the first gets 0.75 and the second
            // 0.25. The smallest result over all j counts, so one closer rival is enough to limit
            // a child.
            w = std::min(w, 1.0f - glm::dot(toP, toJ) / sq);
        }
        weights[i] = std::max(w, 0.0f);
        total += weights[i];
    }
    // With more than two children the raw influences need not add up to one, hence the division.
    if (total > 0.0f) {
        for (std::size_t i = 0; i < n; ++i) {
            weights[i] /= total;
        }
        return;
    }
    // Cannot happen for distinct positions; keep the nearest child rather than nothing.
    std::size_t nearest = 0;
    float best = glm::dot(p - positions[0], p - positions[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const float d = glm::dot(p - positions[i], p - positions[i]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    weights[nearest] = 1.0f;
}

} // namespace Engine::BlendSpace
