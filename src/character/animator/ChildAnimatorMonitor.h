#pragma once
// ChildAnimatorMonitor: the monitor of a secondary animator under a character (the local
// player's first-person arms). The character's AnimatorMonitor mirrors movement and item
// parameters onto it once it is registered there (the first-person objects do that).
//
//   mainMonitor->RegisterChildAnimatorMonitor(arms->GetComponent<ChildAnimatorMonitor>());
//
// The same setters as AnimatorMonitor, without forwarding; "Horizontal" and "Forward" are damped
// (0.1 s, over one physics step) so the arms ease into a change. Its clips call
// "ExecuteEvent:Name" or "ExecuteEventFP:Name" (raised only when the character is not the local
// player or the saved perspective is first person), raised on the character found upwards.
#include "src/character/animator/AnimatorParameterSet.h"

#include "engine/animation/AnimationReceivers.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string_view>

namespace Controller::Character {

class BaseCharacter;

class ChildAnimatorMonitor : public Engine::Component, public Engine::IAnimationEventReceiver {
public:
    static constexpr float MovementDampTime = 0.1f;

    Engine::Animator* AnimationController() const { return m_parameters.Animator(); }
    BaseCharacter* Character() const;
    const AnimatorParameterSet& Parameters() const { return m_parameters; }
    // The physics step length (the time step of the damped movement parameters).
    static float DeltaTime();

    void SetHorizontalMovementParameter(float value);
    void SetForwardMovementParameter(float value);
    void SetIsMovingParameter(bool value);
    void SetAbilityIndexParameter(int value);
    void SetAbilityIntDataParameter(int value);
    bool SetAbilityChangeParameter(bool value);
    void SetSlotItemIdParameter(int slot, int id);
    void SetSlotItemSubstateParameter(int slot, int substate);
    // On a change: caches it, writes the slot's state and applies the change trigger.
    bool SetSlotItemStateParameter(int slot, int state);
    bool SetItemStateIndexChangeParameter(int slot, bool value);
    void EnableOrDisable(bool isEnable);

    void ExecuteEvent(std::string_view eventName);
    void ExecuteEventFP(std::string_view eventName);

    void OnCreate() override;
    void OnStart() override;   // clears any pending "AbilityChange" before the first frame
    void OnAnimationEvent(std::string_view name) override;

private:
    AnimatorParameterSet m_parameters;
    Engine::Ref<BaseCharacter> m_character;
};

} // namespace Controller::Character
