#pragma once
// Hang: climbing onto a ledge. While the character is in the air in front of a wall whose top
// lies between m_ClimbHeightMin and m_ClimbHeightMax above its feet, it snaps to a hanging spot
// below the edge, faces the wall and moves in a straight line onto the top while the climbing
// animation plays. The clip's "OnCharacterAnimatorClimbingComplete" event ends it.
//
//   { "type": "Hang", "m_StartType": "Automatic", "m_LayerMask": 1, "m_AbilityIndexParameter": 4 }
//
// A climb is allowed (CanClimb, per probe point of m_ClimbOriginDown) when:
//   - a ray down from the probe point finds a top at an allowed height,
//   - a ray just below that top, from the character along the climb direction, finds the wall,
//     faced within m_WallAngleMax, and the top is no steeper than m_GroundAngleMax,
//   - a capsule 5 cm thinner than the body can sweep straight up to the top's height and from
//     there onto the end position without touching anything of m_LayerMask.
// While hanging the body capsule is a trigger (it passes through the edge), falling and
// crouching are refused, and the character advances only while the animation moves (root
// motion above 0.01 per update; a character without an animator always advances). Any stop
// puts the character at the end position.
#include "src/character/abilities/Ability.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Handle.h"
#include "engine/math/Types.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CapsuleCollider;
class Collider;
}

namespace Controller::Character::Abilities {

class Hang : public Ability {
public:
    // --- authored ------------------------------------------------------------------------------
    Engine::Ref<Engine::CapsuleCollider> m_CharacterCollider;   // null: the locomotion's capsule
    std::uint32_t m_LayerMask = 1u;                               // ledges, walls and obstacles
    std::vector<Engine::Vec3> m_ClimbOriginDown{Engine::Vec3(0.0f, 2.9f, 0.5f)};   // character space
    Engine::Vec3 m_EndOffset{0.0f, 0.0f, 0.2f};   // from the top hit, facing along the climb
    float m_StepHeight = 0.25f;                   // the down probe stops this far above the feet
    float m_WallAngleMax = 5.0f;                  // degrees
    float m_GroundAngleMax = 60.0f;               // degrees
    float m_ClimbHeightMin = 1.8f;                // metres above the feet
    float m_ClimbHeightMax = 2.5f;
    float m_MoveSpeed = 1.75f;                    // metres per second towards the end
    Engine::Vec3 m_StartPositionOffset{0.0f, -1.475f, 0.0f};   // hanging spot from the end, character space

    ~Hang() override;

    // --- state ---------------------------------------------------------------------------------
    Engine::Vec3 StartPosition() const { return m_startPosition; }
    Engine::Vec3 EndPosition() const { return m_endPosition; }

    // Tries one probe point; on success `wallNormal` and `endPosition` describe the climb.
    bool CanClimb(const Engine::Vec3& climbOriginDown, Engine::Vec3& wallNormal, Engine::Vec3& endPosition);
    // Casts the body capsule (inflated by `inflate`) from `position` along `direction`.
    bool CharacterSweep(const Engine::Vec3& position, const Engine::Quat& rotation, const Engine::Vec3& direction,
                        float distance, float inflate) const;
    void OnCharacterAnimatorClimbingComplete();

    // --- hooks ---------------------------------------------------------------------------------
    bool CanStartAbility() override;
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;
    void UpdatePosition() override;
    void UpdateRotation() override;
    bool ShouldBlockAbilityStart(Ability& startingAbility) override;
    bool ShouldStopActiveAbility(Ability& activeAbility) override;
    void OnAwake() override;
    void OnDestroy() override;

protected:
    // How far the animation moved the root in its last update; the climb holds while it is
    // 0.01 or less.
    virtual float AnimationDelta() const;

private:
    Engine::CapsuleCollider* Capsule() const;

    Engine::Vec3 m_wallNormal{0.0f};
    Engine::Vec3 m_startPosition{0.0f};
    Engine::Vec3 m_endPosition{0.0f};
    Corekit::Subscriptions m_events;
};

} // namespace Controller::Character::Abilities
