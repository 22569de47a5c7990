/*
 * Passes movement, ability and item values to the animator on its own object and turns that
 * animator's clip events into character events. Creation binds the animator and finds the
 * character among the parents; the setters then work through the shared parameter set, which holds
 * the cached states. Events travel the other way: a clip's text is split into a method and an
 * argument, and the argument is raised as an event name on the character's object.
 */
#include "src/character/animator/ChildAnimatorMonitor.h"

#include "src/character/BaseCharacter.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/core/EventHandler.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Controller::Character {

using P = AnimatorParameters;

BaseCharacter* ChildAnimatorMonitor::Character() const { return m_character.Get(); }

float ChildAnimatorMonitor::DeltaTime() { return Engine::Time::FixedDeltaTime(); }

void ChildAnimatorMonitor::OnCreate()
{
    m_parameters.Bind(GetSceneObject().GetComponent<Engine::Animator>());
    m_character = GetSceneObject().GetComponentInParent<BaseCharacter>(true);
}

void ChildAnimatorMonitor::OnStart() { m_parameters.Snap(); }

void ChildAnimatorMonitor::SetHorizontalMovementParameter(float value)
{
    // Each call hands the damping one whole physics step, whatever time has really passed, so the
    // easing keeps its intended speed only when this is called once per physics step.
    m_parameters.SetFloat(P::HorizontalHash, value, MovementDampTime, DeltaTime());
}

void ChildAnimatorMonitor::SetForwardMovementParameter(float value)
{
    m_parameters.SetFloat(P::ForwardHash, value, MovementDampTime, DeltaTime());
}

void ChildAnimatorMonitor::SetIsMovingParameter(bool value) { m_parameters.SetBool(P::IsMovingHash, value); }

void ChildAnimatorMonitor::SetAbilityIndexParameter(int value) { m_parameters.SetAbilityIndex(value); }

void ChildAnimatorMonitor::SetAbilityIntDataParameter(int value)
{
    m_parameters.SetInteger(P::AbilityIntDataHash, value);
}

bool ChildAnimatorMonitor::SetAbilityChangeParameter(bool value)
{
    return m_parameters.SetTriggerState(P::AbilityChangeHash, value);
}

void ChildAnimatorMonitor::SetSlotItemIdParameter(int slot, int id)
{
    // The slot indexes a fixed array of hashes, so the check has to stand before the lookup; a
    // slot outside 0 and 1 is ignored.
    if (slot >= 0 && slot < P::SlotCount) {
        m_parameters.SetInteger(P::SlotItemIdHash[slot], id);
    }
}

void ChildAnimatorMonitor::SetSlotItemSubstateParameter(int slot, int substate)
{
    if (slot >= 0 && slot < P::SlotCount) {
        m_parameters.SetInteger(P::SlotItemSubstateHash[slot], substate);
    }
}

bool ChildAnimatorMonitor::SetSlotItemStateParameter(int slot, int state)
{
    const bool changed = m_parameters.SetSlotItemState(slot, state);
    if (changed) {
        // Going from state 0 to 2 sets the slot's trigger, and going from 2 back to 0 clears it.
        // The result is not used: a trigger that was already pending does not alter the fact that
        // the state changed.
        SetItemStateIndexChangeParameter(slot, state != 0);
    }
    return changed;
}

bool ChildAnimatorMonitor::SetItemStateIndexChangeParameter(int slot, bool value)
{
    if (slot < 0 || slot >= P::SlotCount) {
        return false;
    }
    return m_parameters.SetTriggerState(P::SlotItemStateChangeHash[slot], value);
}

void ChildAnimatorMonitor::EnableOrDisable(bool isEnable)
{
    if (Engine::Animator* animator = AnimationController()) {
        animator->SetEnabled(isEnable);
    }
}

void ChildAnimatorMonitor::ExecuteEvent(std::string_view eventName)
{
    BaseCharacter* character = m_character.Get();
    if (!character) {
        return;
    }
    // The scope is the character's object, not this one, so listeners subscribe on the character.
    Corekit::EventHandler::Execute(Corekit::EventScope(character->GetSceneObject()), eventName);
}

void ChildAnimatorMonitor::ExecuteEventFP(std::string_view eventName)
{
    // For the local player the arms speak only while they are the model in use.
    if (!AnimatorMonitor::IsLocalPlayer(m_character.Get()) || AnimatorMonitor::IsFirstPersonSaved()) {
        ExecuteEvent(eventName);
    }
}

void ChildAnimatorMonitor::OnAnimationEvent(std::string_view name)
{
    std::string_view method;
    std::string_view argument;
    if (!AnimatorMonitor::ParseEventCall(name, method, argument)) {
        return;
    }
    if (method == "ExecuteEvent") {
        ExecuteEvent(argument);
    } else if (method == "ExecuteEventFP") {
        // Text that parses but names neither of the two methods is dropped silently.
        ExecuteEventFP(argument);
    }
}

} // namespace Controller::Character
