#pragma once
// GameFinish: the outcome of a round or of a match, always judged from the player's team.
#include <cstdint>

namespace Game {

enum class GameFinish : std::int32_t { None = 0, Win = 1, Lose = 2, Draw = 3 };

} // namespace Game
