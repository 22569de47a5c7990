#pragma once
// SpeedChange: running. Every physics step while active the input is scaled up (with the
// default 3 the input reaches 3, which the throttle turns into three times the gain).
// Concurrent. Starting may require ground; losing it later does not stop the run.
// The player's template runs while "Sprint" is held, at 1.5:
//
//   { "type": "SpeedChange", "m_StartType": "ButtonDown", "m_StopType": "ButtonUp",
//     "m_InputNames": ["Sprint"], "m_SpeedChangeMultiplier": 1.5 }
#include "src/character/abilities/Ability.h"

namespace Controller::Character::Abilities {

class SpeedChange : public Ability {
public:
    bool m_RequireGrounded = true;        // starting needs ground under the character
    float m_SpeedChangeMultiplier = 3.0f;  // factor on the input vector

    bool IsConcurrent() const override { return true; }
    bool CanStartAbility() override;
    void UpdateAbility() override;
};

} // namespace Controller::Character::Abilities
