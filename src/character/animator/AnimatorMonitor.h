#pragma once
// AnimatorMonitor: the one way the game talks to a character's animator. It writes the game's
// parameters (AnimatorParameters.h), keeps the values whose changes fire triggers, mirrors the
// movement and item parameters onto registered child monitors (the local player's first-person
// arms), and turns the clips' animation events into character events on the bus.
//
//   monitor->SetForwardMovementParameter(0.8f);       // own animator, then every child
//   monitor->SetAbilityIndexParameter(2);             // own animator only; fires "AbilityChange"
//   if (monitor->SetSlotItemStateParameter(0, AnimatorStates::UseState)) ...   // changed
//   monitor->Rebuild(character);                      // after a skin change
//
// Clip events: a clip's event named "ExecuteEvent:OnAnimatorItemUseStart" calls
// ExecuteEvent("OnAnimatorItemUseStart"); "ExecuteEventTP:..." and "ExecuteEventFP:..." likewise
// (see ChildAnimatorMonitor for FP). Other event names are left to the animator's other
// receivers. ExecuteEvent raises the name, without arguments, on the character's scene object;
// ExecuteEventTP only when the character is not the local player or the saved perspective is
// third person, so a clip present in both models of the local player raises its event once.
//
// Lives on the character root beside the Animator, which it finds on creation.
#include "src/character/animator/AnimatorParameterSet.h"

#include "engine/animation/AnimationReceivers.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string_view>
#include <vector>

namespace Engine {
class Animator;
class SceneObject;
}

namespace Controller::Character {

class BaseCharacter;
class ChildAnimatorMonitor;

class AnimatorMonitor : public Engine::Component, public Engine::IAnimationEventReceiver {
public:
    static constexpr int SlotCount = AnimatorParameters::SlotCount;

    Engine::Animator* AnimationController() const { return m_parameters.Animator(); }
    BaseCharacter* Character() const;
    const AnimatorParameterSet& Parameters() const { return m_parameters; }

    // --- movement (own animator, then each child in registration order) ------------------------
    void SetHorizontalMovementParameter(float value);
    void SetForwardMovementParameter(float value);
    void SetIsMovingParameter(bool value);

    // --- abilities (own animator only) ---------------------------------------------------------
    // Nothing when value is the cached index; else "AbilityChange" (for value > 0) and the index.
    void SetAbilityIndexParameter(int value);
    void SetAbilityIntDataParameter(int value);
    // Sets or clears the "AbilityChange" trigger; false without an animator or when it already
    // reads `value`.
    bool SetAbilityChangeParameter(bool value);

    // --- item slots (0, 1) ---------------------------------------------------------------------
    void SetSlotItemIdParameter(int slot, int id);
    void SetSlotItemSubstateParameter(int slot, int substate);
    // On a change: caches it, writes the slot's state and applies the change trigger (set for a
    // state other than 0, cleared for 0). Always forwarded to the children. Returns whether the
    // state changed here.
    bool SetSlotItemStateParameter(int slot, int state);
    // Forwards to the children, then sets or clears the slot's change trigger here; false
    // without an animator or when it already reads `value`.
    bool SetItemStateIndexChangeParameter(int slot, bool value);

    // --- control -------------------------------------------------------------------------------
    // Enables or disables its own animator and each child's (the ragdoll).
    void EnableOrDisable(bool isEnable);
    // After a skin change: rebinds the animator to the new model, remembers the character and
    // clears any pending "AbilityChange".
    void Rebuild(BaseCharacter* character);

    // A child registered twice, or unregistered when absent, is logged and ignored.
    void RegisterChildAnimatorMonitor(ChildAnimatorMonitor* child);
    void UnregisterChildAnimatorMonitor(ChildAnimatorMonitor* child);
    int ChildCount() const { return static_cast<int>(m_children.size()); }

    // --- animation events ----------------------------------------------------------------------
    void ExecuteEvent(std::string_view eventName);
    void ExecuteEventTP(std::string_view eventName);

    // Splits "Method:Argument" into its parts; false when there is no ':' or either is empty.
    static bool ParseEventCall(std::string_view name, std::string_view& method, std::string_view& argument);
    // The perspective filter of the clip events: whether `character` is the local player, and
    // the saved camera perspective (the camera rig's, else preference "IsFirstPerson", true).
    static bool IsLocalPlayer(const BaseCharacter* character);
    static bool IsFirstPersonSaved();

    void OnCreate() override;
    void OnAnimationEvent(std::string_view name) override;

private:
    template <typename Fn>
    void ForEachChild(Fn&& fn);
    Engine::SceneObject* EventTarget();

    AnimatorParameterSet m_parameters;
    Engine::Ref<BaseCharacter> m_character;
    std::vector<Engine::Ref<ChildAnimatorMonitor>> m_children;
};

} // namespace Controller::Character
