#pragma once
// RotateToAimTarget: the bots' aim. A RotateTowards that snaps onto the target once it is
// within m_InstantRotationAngle of the bot's forward axis and turns at the authored rate
// before that, so a bot swings round visibly and then holds its aim.
#include "src/character/abilities/RotateTowards.h"

namespace Controller::Bots {

class RotateToAimTarget final : public Character::Abilities::RotateTowards {
public:
    float m_InstantRotationAngle = 20.0f;   // degrees

    // Degrees between the bot's forward axis and the target; the largest float with no target.
    float GetTargetAngle() const;
    float RotationSpeed() override;
};

} // namespace Controller::Bots
