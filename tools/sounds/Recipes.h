#pragma once
// The game's sounds, each a small recipe of noise, tones and envelopes.
#include "Synth.h"

#include <string>
#include <vector>

namespace Synth {

struct Recipe {
    const char* name;            // the clip name the game plays ("Shot" -> Shot.wav)
    Buffer (*make)();
};

const std::vector<Recipe>& Recipes();

} // namespace Synth
