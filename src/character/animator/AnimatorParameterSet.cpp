/*
 * Writes game values to one bound animator. Each method resolves the stored reference afresh, so a
 * missing animator is checked at the moment of the write. The plain setters pass the value
 * straight on, while the ability index and the slot item states are compared with a cached copy
 * first, so repeating a value causes no write. Trigger changes go through SetTriggerState, which
 * skips a trigger that already has the wanted value.
 */
#include "src/character/animator/AnimatorParameterSet.h"

#include "engine/animation/Animator.h"

namespace Controller::Character {

void AnimatorParameterSet::Bind(Engine::Animator* animator) { m_animator = animator; }

Engine::Animator* AnimatorParameterSet::Animator() const { return m_animator.Get(); }

void AnimatorParameterSet::SetFloat(int hash, float value)
{
    if (Engine::Animator* animator = m_animator.Get()) {
        animator->SetFloat(hash, value);
    }
}

void AnimatorParameterSet::SetFloat(int hash, float value, float dampTime, float deltaTime)
{
    if (Engine::Animator* animator = m_animator.Get()) {
        animator->SetFloat(hash, value, dampTime, deltaTime);
    }
}

void AnimatorParameterSet::SetBool(int hash, bool value)
{
    if (Engine::Animator* animator = m_animator.Get()) {
        animator->SetBool(hash, value);
    }
}

void AnimatorParameterSet::SetInteger(int hash, int value)
{
    if (Engine::Animator* animator = m_animator.Get()) {
        animator->SetInteger(hash, value);
    }
}

void AnimatorParameterSet::SetAbilityIndex(int value)
{
    // With 0 cached, a call with 2 sets the trigger and writes 2, a second 2 stops here, and a
    // later 0 clears the trigger and writes 0.
    if (value == m_abilityIndex) {
        return;
    }
    m_abilityIndex = value;
    // Index 0 counts as "no change" for the trigger: its state is entered without one.
    SetTriggerState(AnimatorParameters::AbilityChangeHash, value > 0);
    SetInteger(AnimatorParameters::AbilityIndexHash, value);
}

bool AnimatorParameterSet::SetTriggerState(int hash, bool value)
{
    Engine::Animator* animator = m_animator.Get();
    if (!animator || animator->GetBool(hash) == value) {
        return false;
    }
    return value ? animator->SetTrigger(hash) : animator->ResetTrigger(hash);
}

bool AnimatorParameterSet::SetSlotItemState(int slot, int state)
{
    // The range test must come first, because it guards the array read after it.
    if (slot < 0 || slot >= AnimatorParameters::SlotCount || m_slotStates[slot] == state) {
        return false;
    }
    m_slotStates[slot] = state;
    SetInteger(AnimatorParameters::SlotItemStateHash[slot], state);
    return true;
}

int AnimatorParameterSet::CachedSlotItemState(int slot) const
{
    return slot >= 0 && slot < AnimatorParameters::SlotCount ? m_slotStates[slot] : 0;
}

void AnimatorParameterSet::Snap()
{
    if (Engine::Animator* animator = m_animator.Get()) {
        // Setting the trigger first lets the clear below get past SetTriggerState's comparison and
        // reach ResetTrigger. The cached ability index is left as it is.
        animator->SetTrigger(AnimatorParameters::AbilityChangeHash);
        SetTriggerState(AnimatorParameters::AbilityChangeHash, false);
    }
}

} // namespace Controller::Character
