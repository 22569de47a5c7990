#pragma once
// NpcCharacter: a bot, driven by its agent (the bot agent component on the same object, found
// on creation once the bots exist).
#include "src/character/BaseCharacter.h"

namespace Controller::Character {

class NpcCharacter : public BaseCharacter {
public:
    // Seam: `Agent()` (NpcAgent) is looked up in OnCreate once the bot agent exists.
};

} // namespace Controller::Character
