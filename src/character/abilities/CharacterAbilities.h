#pragma once
// CharacterAbilities: the character's list of abilities (see Ability.h), in priority order. It
// starts and stops them under one set of rules, keeps the active ones in the order they
// started, forwards the engine's hooks to them, and raises every start and stop as
// "OnCharacterAbilityActive" (Ability*, bool active) on the character.
//
//   auto* abilities = character.GetComponent<CharacterAbilities>();
//   abilities->TryStartAbility(abilities->GetAbility<Jump>(), false);
//   if (abilities->IsAbilityActive<HeightChange>()) ...
//   abilities->StopAllAbilities(true);   // respawn
//
// Who calls what (the character's clock):
//   every physics step   locomotion handler: Move, then UpdateAbilities(), then the locomotion
//                        step, which calls UpdatePosition() and UpdateRotation()
//   every frame          the player's handler: UpdateInputAbilities(input) (button starts/stops);
//                        this component: each active ability's Update()
//   after every update   locomotion handler: LateUpdateActiveAbilities()
//   root motion          the animator (this component is an IRootMotionReceiver)
//   trigger enter/exit   physics, on the character's trigger colliders
//
// Start rules (TryStartAbility): refused when CanStartAbility is false (unless forced), when an
// active ability's ShouldBlockAbilityStart says so, or when a non-concurrent ability of higher
// priority (lower Index) runs; non-concurrent running abilities of lower or equal priority are
// stopped (forced), as is any active one the starter's ShouldStopActiveAbility names. A refused
// start returns false and changes nothing except the stops already carried out.
//
// No pass allocates; abilities may start and stop others from inside any hook.
#include "src/character/abilities/Ability.h"
#include "src/core/Subscriptions.h"

#include "engine/animation/AnimationReceivers.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

namespace Controller::Character::Abilities {

class CharacterAbilities : public Engine::Component, public Engine::IRootMotionReceiver {
public:
    // --- authored ------------------------------------------------------------------------------
    std::vector<std::unique_ptr<Ability>> m_Abilities;   // priority order (index 0 first)

    // --- queries -------------------------------------------------------------------------------
    std::span<const std::unique_ptr<Ability>> Abilities() const { return m_Abilities; }
    // The active abilities in the order they started.
    std::span<Ability* const> ActiveAbilities() const { return m_active; }
    AnimatorMonitor* Monitor() const;

    // The first ability whose class is exactly `type`, or null.
    Ability* GetAbility(const std::type_info& type) const;
    // The first ability that is a T (subclasses count), or null.
    template <typename T>
    T* GetAbility() const
    {
        for (const std::unique_ptr<Ability>& a : m_Abilities) {
            if (T* t = dynamic_cast<T*>(a.get())) {
                return t;
            }
        }
        return nullptr;
    }
    // Whether GetAbility<T>() is active (false when there is none).
    template <typename T>
    bool IsAbilityActive() const
    {
        const T* t = GetAbility<T>();
        return t && t->IsActive();
    }

    // --- starting and stopping -----------------------------------------------------------------
    bool TryStartAbility(Ability* ability, bool force);
    bool TryStopAbility(Ability* ability, bool force);
    // Tries to stop every ability active when the call begins.
    void StopAllAbilities(bool force);

    // --- passes ----------------------------------------------------------------------------------
    // Per physics step, over all abilities in list order: automatic stop (active) or start
    // (inactive), then UpdateAbility or UpdateInactiveAbility by the resulting state.
    void UpdateAbilities();
    // Per frame, over all abilities in list order: an active one whose CanInputStopAbility holds
    // is stopped, an inactive one whose CanInputStartAbility holds is started (both unforced).
    void UpdateInputAbilities(Network::INetworkInputBridge& input);
    // Inside the locomotion step, over the active abilities.
    void UpdatePosition();
    void UpdateRotation();
    // After all per-frame updates, over the active abilities.
    void LateUpdateActiveAbilities();

    // --- engine hooks ----------------------------------------------------------------------------
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
    void OnAnimatorMove() override;

private:
    // Calls fn(ability) for each ability active when the walk begins and still active when its
    // turn comes, in start order.
    template <typename Fn>
    void ForEachActive(Fn&& fn);
    void OnCharacterAbilityActive(Ability* ability, bool active);
    void ApplyAbilityIndex(int value);

    std::vector<Ability*> m_active;
    Engine::Ref<AnimatorMonitor> m_animatorMonitor;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Character::Abilities
