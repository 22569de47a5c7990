/*
 * Turns the motion of two foot bones into alternating step sounds, and the end of a fall into a
 * landing sound. A skin change supplies the bones and resets the tracking; each physics step then
 * compares foot heights with the stored ones. Steps and landings both end in FootStep, so they
 * share one clip counter and one play count.
 */
#include "src/character/CharacterFootEffects.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/Fall.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/abilities/SpeedChange.h"
#include "src/character/locomotion/CharacterLocomotion.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <glm/geometric.hpp>

namespace Controller::Character {

void CharacterFootEffects::OnCreate()
{
    Engine::SceneObject& self = GetSceneObject();
    m_locomotion = self.GetComponent<CharacterLocomotion>();
    m_abilities = self.GetComponent<Abilities::CharacterAbilities>();
    m_character = self.GetComponent<BaseCharacter>();
    m_events.Add(self, CharacterEvents::OnCharacterSkinChanged, Corekit::Bind<&CharacterFootEffects::OnSkinChanged>(this));
    m_events.Add(self, CharacterEvents::OnCharacterAbilityActive,
                 Corekit::Bind<&CharacterFootEffects::OnAbilityActive>(this));
}

void CharacterFootEffects::OnDestroy() { m_events.Clear(); }

Engine::AudioSource* CharacterFootEffects::Source() const
{
    if (Engine::AudioSource* source = m_AudioSource.Get()) {
        return source;
    }
    return GetSceneObject().GetComponent<Engine::AudioSource>();
}

void CharacterFootEffects::OnSkinChanged(CharacterSkin* /*skin*/)
{
    // Emptied first, so a skin without a human animator, or with one foot bone missing, leaves
    // HasFeet false instead of keeping bones of the old skin.
    m_feet = {};
    m_lastFootDown = {};
    const Engine::Animator* animator = GetSceneObject().GetComponentInChildren<Engine::Animator>(false);
    if (animator && animator->IsHuman()) {
        Engine::Transform* left = animator->GetBoneTransform(Engine::HumanBone::LeftFoot);
        Engine::Transform* right = animator->GetBoneTransform(Engine::HumanBone::RightFoot);
        if (left && right) {
            m_feet = {Engine::Ref<Engine::Transform>(left), Engine::Ref<Engine::Transform>(right)};
        }
    }
    m_lastHeights = {};
    m_downCounts = {};
    SetEnabled(HasFeet());
}

void CharacterFootEffects::OnPhysicsStep()
{
    const CharacterLocomotion* locomotion = m_locomotion.Get();
    if (!locomotion || !locomotion->IsGrounded() || !HasFeet()) {
        return;
    }
    const Engine::Vec2 input = locomotion->InputVector();
    // This is the squared length, so input shorter than about 0.03 counts as standing still.
    // Returning here leaves heights and counts as they were.
    if (glm::dot(input, input) < 0.001f) {
        return;
    }
    const BaseCharacter* character = m_character.Get();
    const Health* health = character ? character->Health() : nullptr;
    if (health && !health->IsAlive()) {
        return;
    }
    // Heights are taken in the character's own space, so walking downhill or riding something that
    // sinks does not read as a foot moving down.
    const Engine::Mat4 toRoot = GetTransform().GetWorldToLocal();   // one inverse for both feet
    for (std::size_t i = 0; i < m_feet.size(); ++i) {
        Engine::Transform* foot = m_feet[i].Get();
        if (!foot) {
            return;   // the skin went away under us; the next skin change finds new feet
        }
        const float y = (toRoot * Engine::Vec4(foot->GetPosition(), 1.0f)).y;
        if (y < m_lastHeights[i]) {
            // With the default of 7, eight downward steps raise the count from 0 to 8 and the
            // ninth plays the sound. A rising foot leaves its count unchanged.
            if (m_downCounts[i] > m_MoveDirectionFrameCount) {
                if (m_lastFootDown.Get() != foot) {
                    FootStep(m_StepClips);
                    m_lastFootDown = foot;
                    // Both counts restart, so the other foot must gather its own downward steps
                    // after this sound.
                    m_downCounts = {};
                } else {
                    ++m_downCounts[i];
                }
            } else {
                ++m_downCounts[i];
            }
        }
        m_lastHeights[i] = y;
    }
}

void CharacterFootEffects::OnAbilityActive(Abilities::Ability* ability, bool active)
{
    const CharacterLocomotion* locomotion = m_locomotion.Get();
    // A null ability fails the cast and is ignored; a fall that stops in the air stays silent.
    if (!active && dynamic_cast<Abilities::Fall*>(ability) && locomotion && locomotion->IsGrounded()) {
        OnCharacterLand();
    }
}

float CharacterFootEffects::SpreadDistance() const
{
    const Abilities::CharacterAbilities* abilities = m_abilities.Get();
    float distance = m_WalkSpreadDistance;
    if (abilities && abilities->IsAbilityActive<Abilities::SpeedChange>()) {
        distance = m_RunSpreadDistance;
    }
    // Tested last so that it overrides running: with both abilities active the default range is
    // 10, not 30.
    if (abilities && abilities->IsAbilityActive<Abilities::HeightChange>()) {
        distance = m_CrouchSpreadDistance;
    }
    return distance;
}

void CharacterFootEffects::FootStep(const std::vector<Engine::AudioClipRef>& clips)
{
    // Counted before the checks below, so landings and calls that find no source or clip raise it
    // too.
    ++m_stepsPlayed;
    Engine::AudioSource* source = Source();
    if (!source || clips.empty()) {
        return;
    }
    source->m_MaxDistance = SpreadDistance();
    // The empty check above keeps the modulo from dividing by zero. With two clips, counter values
    // 0, 1, 2 pick clips 0, 1, 0.
    source->PlayOneShot(clips[m_nextClip++ % clips.size()].Get());
}

} // namespace Controller::Character
