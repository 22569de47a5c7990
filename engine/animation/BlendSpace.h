#pragma once
// BlendSpace: weights of the children of a blend state for the current parameter values.
//
//   float w[3];
//   BlendSpace::Weights1D(thresholds, speed, w);       // thresholds ascending
//   BlendSpace::Weights2D(positions, {h, f}, w);       // freeform gradient bands
//
// Weights are non-negative and sum to one; nothing allocates.
#include "engine/math/Types.h"

#include <span>

namespace Engine::BlendSpace {

// Linear between the two thresholds around x; the end child outside the range. Equal thresholds
// share the weight.
void Weights1D(std::span<const float> thresholds, float x, std::span<float> weights);
// Freeform cartesian gradient bands: each child's influence falls off linearly toward each other
// child, so the child at p gets everything and weights change smoothly in between.
void Weights2D(std::span<const Vec2> positions, Vec2 p, std::span<float> weights);

} // namespace Engine::BlendSpace
