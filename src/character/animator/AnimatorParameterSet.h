#pragma once
// AnimatorParameterSet: the game's parameters on one animator (see AnimatorParameters.h), with
// the few cached values whose changes fire triggers. The main and the child animator monitors
// each own one; it knows nothing about forwarding or events.
//
//   AnimatorParameterSet set;
//   set.Bind(animator);
//   set.SetAbilityIndex(2);              // fires "AbilityChange" (2 > 0) and writes the index
//   set.SetSlotItemState(0, 1);          // true: changed; caller then fires the change trigger
//
// Every call with no animator bound (or one destroyed since) does nothing and returns false.
#include "src/character/animator/AnimatorParameters.h"

#include "engine/core/Handle.h"

#include <array>

namespace Engine {
class Animator;
}

namespace Controller::Character {

class AnimatorParameterSet {
public:
    void Bind(Engine::Animator* animator);
    Engine::Animator* Animator() const;

    // Undamped, or moved toward the value with the animator's damping (dampTime, deltaTime).
    void SetFloat(int hash, float value);
    void SetFloat(int hash, float value, float dampTime, float deltaTime);
    void SetBool(int hash, bool value);
    void SetInteger(int hash, int value);

    // Nothing when value is the cached index; else caches it, sets or clears "AbilityChange"
    // (set for value > 0) and writes "AbilityIndex".
    void SetAbilityIndex(int value);
    int CachedAbilityIndex() const { return m_abilityIndex; }

    // Sets (true) or clears (false) a trigger; false when there is no animator or the trigger
    // already reads `value`.
    bool SetTriggerState(int hash, bool value);

    // When state differs from the slot's cached state: caches it, writes Slot<n>ItemState and
    // returns true (the caller then applies the change trigger). False for an unchanged state or
    // a slot out of range.
    bool SetSlotItemState(int slot, int state);
    int CachedSlotItemState(int slot) const;

    // "AbilityChange" set and at once cleared, so no ability change left over from the previous
    // model fires on the new one.
    void Snap();

private:
    Engine::Ref<Engine::Animator> m_animator;
    int m_abilityIndex = 0;
    std::array<int, AnimatorParameters::SlotCount> m_slotStates{};
};

} // namespace Controller::Character
