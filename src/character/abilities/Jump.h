#pragma once
// Jump: pushes the character up once and ends on landing.
//
//   { "type": "Jump", "m_StartType": "ButtonDown", "m_InputNames": ["Jump"], "m_JumpForce": 2.4,
//     "m_AbilityIndexParameter": 1 }
//
// Starts only on the ground. The start adds character-up x m_JumpForce to the locomotion's
// external force (an upward force above 0.5 also cancels the fall speed, so small forces only
// nudge). Two physics steps later a check ends a jump that never left the ground. It stops,
// forced, when the locomotion reports landing, and an unforced stop is accepted only once the
// jump has been under way for a step and the body no longer rises (vertical velocity <= 0.01).
// While it runs, Fall cannot start. While the push still rises (external force y above 0.5) the
// ground snap may not pull the character back down: the step keeps at least the push's share.
#include "src/character/abilities/Ability.h"
#include "src/core/Scheduler.h"
#include "src/core/Subscriptions.h"

namespace Controller::Character::Abilities {

class Jump : public Ability {
public:
    float m_JumpForce = 0.3f;   // upward external force added once per jump

    static constexpr float RisingForce = 0.5f;   // external force y above which the jump still rises

    ~Jump() override;

    bool IsJumping() const { return m_jumping; }          // applied and a step has passed
    bool IsJumpApplied() const { return m_jumpApplied; }  // applied in this activation

    bool CanStartAbility() override;
    bool CanStopAbility() override;
    bool ShouldBlockAbilityStart(Ability& startingAbility) override;
    void UpdatePosition() override;
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;
    void OnAwake() override;
    void OnDestroy() override;

private:
    void ApplyJumpForce();
    void CheckLeftGround();
    void OnGroundedChanged(bool grounded);
    void Listen(bool listen);
    void CancelCheck();

    bool m_jumping = false;
    bool m_jumpApplied = false;
    Corekit::Subscriptions m_grounded;
    Corekit::ScheduledEvent m_check;
};

} // namespace Controller::Character::Abilities
