#pragma once
// NpcLocomotionHandler: the bots' movement clock. A bot is turned by abilities (path heading,
// aim) rather than by a stick, so before every step the handler takes over the heading the
// previous step ended with; without that, the first step with no turning ability would snap
// the bot back to an old heading.
#include "src/character/locomotion/CharacterLocomotionHandler.h"

namespace Controller::Bots {

class NpcLocomotionHandler final : public Character::CharacterLocomotionHandler {
public:
    void OnPhysicsStep() override;
};

} // namespace Controller::Bots
