#pragma once
// Fall: marks the airborne state once the drop below the character is deep enough.
//
//   { "type": "Fall", "m_StartType": "Automatic", "m_StopType": "Automatic", "m_MinFallHeight": 0.4,
//     "m_AbilityIndexParameter": 3 }
//
// Starts only off the ground, and (unless m_MinFallHeight is 0) only when a ray straight down
// from the character's root finds no solid object within m_MinFallHeight, so stepping off a
// kerb is not a fall. Stops on landing (the grounded event, or CanStopAbility = grounded).
#include "src/character/abilities/Ability.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Handle.h"

namespace Controller::Character::Abilities {

class Fall : public Ability {
public:
    float m_MinFallHeight = 0.4f;   // metres of free drop needed; 0 disables the check

    ~Fall() override;

    bool CanStartAbility() override;
    bool CanStopAbility() override;
    void OnAwake() override;
    void OnDestroy() override;
    // Ends the fall (unforced).
    void Land();

private:
    void OnGroundedChanged(bool grounded);
    void Listen(bool listen);

    Corekit::Subscriptions m_grounded;
};

} // namespace Controller::Character::Abilities
