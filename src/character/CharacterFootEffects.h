#pragma once
// CharacterFootEffects: footsteps and landings, heard as far as the character's gait carries.
//
//   { "type": "CharacterFootEffects", "m_AudioSource": {"ref": "feet", "component": "AudioSource"},
//     "m_StepClips": [{"m_Name": "Footstep"}, {"m_Name": "Footstep2"}], "m_LandClips": [{"m_Name": "Land"}] }
//
// A step counts when a foot bone, after moving down (in the character's space) for more than
// m_MoveDirectionFrameCount physics steps, keeps moving down and is not the foot of the last
// step; only while the character is alive, grounded and moving by input. A landing plays when
// a Fall stops on the ground. Each sound sets the source's audible range first: walking
// m_WalkSpreadDistance, running (SpeedChange) m_RunSpreadDistance, crouching (HeightChange,
// also while running) m_CrouchSpreadDistance; the source's linear roll-off ends there.
//
// The feet are the left and right foot bones of the skin's humanoid skeleton, found again on
// every skin change; a skin without them switches the component off. Clips of a set play in
// turn, so the same sample never plays twice in a row.
#include "src/core/Subscriptions.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <array>
#include <vector>

namespace Engine {
class AudioSource;
class Transform;
}

namespace Controller::Character {

class BaseCharacter;
class CharacterLocomotion;
class CharacterSkin;
namespace Abilities {
class Ability;
class CharacterAbilities;
}

class CharacterFootEffects : public Engine::Component {
public:
    // --- authored ------------------------------------------------------------------------------
    int m_MoveDirectionFrameCount = 7;
    Engine::Ref<Engine::AudioSource> m_AudioSource;   // null: the one on this object
    std::vector<Engine::AudioClipRef> m_StepClips;
    std::vector<Engine::AudioClipRef> m_LandClips;
    float m_WalkSpreadDistance = 20.0f;    // metres
    float m_RunSpreadDistance = 30.0f;
    float m_CrouchSpreadDistance = 10.0f;

    // --- state ---------------------------------------------------------------------------------
    bool HasFeet() const { return m_feet[0] && m_feet[1]; }
    // The range the next sound is given.
    float SpreadDistance() const;
    int StepsPlayed() const { return m_stepsPlayed; }

    // Plays one clip of `clips` at the current range.
    virtual void FootStep(const std::vector<Engine::AudioClipRef>& clips);
    void OnCharacterLand() { FootStep(m_LandClips); }

    void OnCreate() override;
    void OnDestroy() override;
    void OnPhysicsStep() override;

private:
    void OnSkinChanged(CharacterSkin* skin);
    void OnAbilityActive(Abilities::Ability* ability, bool active);
    Engine::AudioSource* Source() const;

    Engine::Ref<CharacterLocomotion> m_locomotion;
    Engine::Ref<Abilities::CharacterAbilities> m_abilities;
    Engine::Ref<BaseCharacter> m_character;
    std::array<Engine::Ref<Engine::Transform>, 2> m_feet;
    Engine::Ref<Engine::Transform> m_lastFootDown;
    std::array<float, 2> m_lastHeights{};
    std::array<int, 2> m_downCounts{};
    unsigned m_nextClip = 0;
    int m_stepsPlayed = 0;
    Corekit::Subscriptions m_events;
};

} // namespace Controller::Character
