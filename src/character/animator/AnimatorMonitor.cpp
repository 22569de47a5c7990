/*
 * Carries parameter writes from the game to the animator and its child monitors, and clip events
 * from the animator back to the bus. Setters write through m_parameters, whose cached state
 * decides whether a slot change fires its trigger, and the movement and slot setters also go
 * through ForEachChild. Clip events enter at OnAnimationEvent, are split by ParseEventCall and are
 * raised on the object chosen by EventTarget. m_character decides both that object and the
 * perspective filter, so Rebuild has to follow a skin change.
 */
#include "src/character/animator/AnimatorMonitor.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CameraRig.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/animator/ChildAnimatorMonitor.h"
#include "src/core/EventHandler.h"
#include "src/core/SavedPerspective.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace Controller::Character {

using P = AnimatorParameters;

BaseCharacter* AnimatorMonitor::Character() const { return m_character.Get(); }

void AnimatorMonitor::OnCreate()
{
    m_parameters.Bind(GetSceneObject().GetComponent<Engine::Animator>());
    // Rebuild names the character after each skin change; until the first one, the character
    // on this object answers "is this the local player" for the event filter.
    m_character = GetSceneObject().GetComponent<BaseCharacter>();
}

template <typename Fn>
void AnimatorMonitor::ForEachChild(Fn&& fn)
{
    // By index: a child may be unregistered from inside a setter (destroyed arms).
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // A destroyed child leaves an empty reference behind until the next registration prunes
        // the list, so it is skipped here.
        if (ChildAnimatorMonitor* child = m_children[i].Get()) {
            fn(*child);
        }
    }
}

void AnimatorMonitor::SetHorizontalMovementParameter(float value)
{
    m_parameters.SetFloat(P::HorizontalHash, value);
    ForEachChild([value](ChildAnimatorMonitor& c) { c.SetHorizontalMovementParameter(value); });
}

void AnimatorMonitor::SetForwardMovementParameter(float value)
{
    m_parameters.SetFloat(P::ForwardHash, value);
    ForEachChild([value](ChildAnimatorMonitor& c) { c.SetForwardMovementParameter(value); });
}

void AnimatorMonitor::SetIsMovingParameter(bool value)
{
    m_parameters.SetBool(P::IsMovingHash, value);
    ForEachChild([value](ChildAnimatorMonitor& c) { c.SetIsMovingParameter(value); });
}

void AnimatorMonitor::SetAbilityIndexParameter(int value) { m_parameters.SetAbilityIndex(value); }

void AnimatorMonitor::SetAbilityIntDataParameter(int value) { m_parameters.SetInteger(P::AbilityIntDataHash, value); }

bool AnimatorMonitor::SetAbilityChangeParameter(bool value)
{
    return m_parameters.SetTriggerState(P::AbilityChangeHash, value);
}

void AnimatorMonitor::SetSlotItemIdParameter(int slot, int id)
{
    // The slot indexes the hash array below, so a value out of range is dropped before the read
    // and reaches no child either.
    if (slot < 0 || slot >= SlotCount) {
        return;
    }
    m_parameters.SetInteger(P::SlotItemIdHash[slot], id);
    ForEachChild([slot, id](ChildAnimatorMonitor& c) { c.SetSlotItemIdParameter(slot, id); });
}

void AnimatorMonitor::SetSlotItemSubstateParameter(int slot, int substate)
{
    if (slot < 0 || slot >= SlotCount) {
        return;
    }
    m_parameters.SetInteger(P::SlotItemSubstateHash[slot], substate);
    ForEachChild([slot, substate](ChildAnimatorMonitor& c) { c.SetSlotItemSubstateParameter(slot, substate); });
}

bool AnimatorMonitor::SetSlotItemStateParameter(int slot, int state)
{
    const bool changed = m_parameters.SetSlotItemState(slot, state);
    if (changed) {
        // This call also forwards the trigger to the children, so on a change they get the trigger
        // before the new state. Going from state 0 to 2 sets it, going from 2 back to 0 clears it,
        // and repeating 2 leaves it alone.
        SetItemStateIndexChangeParameter(slot, state != 0);
    }
    // Children keep their own caches, so they hear every call, changed here or not.
    if (slot >= 0 && slot < SlotCount) {
        ForEachChild([slot, state](ChildAnimatorMonitor& c) { c.SetSlotItemStateParameter(slot, state); });
    }
    return changed;
}

bool AnimatorMonitor::SetItemStateIndexChangeParameter(int slot, bool value)
{
    if (slot < 0 || slot >= SlotCount) {
        return false;
    }
    ForEachChild([slot, value](ChildAnimatorMonitor& c) { c.SetItemStateIndexChangeParameter(slot, value); });
    return m_parameters.SetTriggerState(P::SlotItemStateChangeHash[slot], value);
}

void AnimatorMonitor::EnableOrDisable(bool isEnable)
{
    if (Engine::Animator* animator = AnimationController()) {
        animator->SetEnabled(isEnable);
    }
    ForEachChild([isEnable](ChildAnimatorMonitor& c) { c.EnableOrDisable(isEnable); });
}

void AnimatorMonitor::Rebuild(BaseCharacter* character)
{
    if (Engine::Animator* animator = AnimationController()) {
        animator->Rebind();
    }
    // Null is accepted: events then go to this monitor's own scene object. Registered children
    // stay in the list and are not rebuilt here.
    m_character = character;
    m_parameters.Snap();
}

void AnimatorMonitor::RegisterChildAnimatorMonitor(ChildAnimatorMonitor* child)
{
    if (!child) {
        return;
    }
    const Engine::Ref<ChildAnimatorMonitor> ref(child);
    // A second entry for the same child would make it receive every forwarded call twice.
    if (std::find(m_children.begin(), m_children.end(), ref) != m_children.end()) {
        Engine::Log::Warning("Already contains this child animator monitor.");
        return;
    }
    // Forget children destroyed without unregistering before growing the list.
    std::erase_if(m_children, [](const Engine::Ref<ChildAnimatorMonitor>& c) { return !c; });
    m_children.push_back(ref);
}

void AnimatorMonitor::UnregisterChildAnimatorMonitor(ChildAnimatorMonitor* child)
{
    const Engine::Ref<ChildAnimatorMonitor> ref(child);
    // Null skips the search, so it ends in the warning and cannot match an entry.
    auto it = child ? std::find(m_children.begin(), m_children.end(), ref) : m_children.end();
    if (it == m_children.end()) {
        Engine::Log::Warning("Doesn't contain this child animator monitor.");
        return;
    }
    m_children.erase(it);
}

Engine::SceneObject* AnimatorMonitor::EventTarget()
{
    // The fallback covers a character that was never set or has since been destroyed.
    BaseCharacter* character = m_character.Get();
    return character ? &character->GetSceneObject() : &GetSceneObject();
}

void AnimatorMonitor::ExecuteEvent(std::string_view eventName)
{
    Corekit::EventHandler::Execute(Corekit::EventScope(EventTarget()), eventName);
}

void AnimatorMonitor::ExecuteEventTP(std::string_view eventName)
{
    // With no character the first test already passes, so the event is raised. For the local
    // player the saved perspective decides: third person raises it here, first person suppresses
    // it.
    if (!IsLocalPlayer(m_character.Get()) || !IsFirstPersonSaved()) {
        ExecuteEvent(eventName);
    }
}

bool AnimatorMonitor::IsLocalPlayer(const BaseCharacter* character)
{
    // The null test comes first so that a missing character never equals a missing local player.
    return character && character == PlayerCharacter::Local();
}

bool AnimatorMonitor::IsFirstPersonSaved()
{
    // A current camera rig takes precedence; the stored preference is read only when there is
    // none.
    if (const ICameraRig* rig = ICameraRig::Current()) {
        return rig->IsFirstPersonSaved();
    }
    return Corekit::SavedPerspective::IsFirstPerson();
}

bool AnimatorMonitor::ParseEventCall(std::string_view name, std::string_view& method, std::string_view& argument)
{
    const std::size_t colon = name.find(':');
    // In "ExecuteEvent:Fire" the colon is at 12 and the size is 17, giving "ExecuteEvent" and
    // "Fire". "ExecuteEvent:" has size 13, so 12 + 1 >= 13 rejects it. The split is at the first
    // colon, so "A:B:C" yields the argument "B:C". On failure both outputs are left untouched; on
    // success they are views into name and live only as long as its text.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= name.size()) {
        return false;
    }
    method = name.substr(0, colon);
    argument = name.substr(colon + 1);
    return true;
}

void AnimatorMonitor::OnAnimationEvent(std::string_view name)
{
    std::string_view method;
    std::string_view argument;
    if (!ParseEventCall(name, method, argument)) {
        return;
    }
    // The match is exact and case-sensitive, and any other method name falls through without
    // effect or log entry.
    if (method == "ExecuteEvent") {
        ExecuteEvent(argument);
    } else if (method == "ExecuteEventTP") {
        ExecuteEventTP(argument);
    }
}

} // namespace Controller::Character
