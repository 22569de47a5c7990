/*
 * Runs the start and stop rules for a character's abilities and fans the per-step and per-frame
 * calls out to them. m_Abilities owns the objects and its order is the priority; m_active holds
 * plain pointers to the running ones in start order. TryStartAbility and TryStopAbility are where
 * m_active gains and loses entries, and both end by raising the event that
 * OnCharacterAbilityActive relays to the running abilities. Hooks may re-enter these two calls, so
 * the walks either use a snapshot or recheck their index. OnCreate has to run first, since it
 * indexes the abilities and subscribes the relay.
 */
#include "src/character/abilities/CharacterAbilities.h"

#include "src/character/EventNames.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <array>
#include <typeindex>

namespace Controller::Character::Abilities {

using Corekit::Bind;
using Corekit::EventHandler;

AnimatorMonitor* CharacterAbilities::Monitor() const { return m_animatorMonitor.Get(); }

Ability* CharacterAbilities::GetAbility(const std::type_info& type) const
{
    for (const std::unique_ptr<Ability>& a : m_Abilities) {
        // Compares the dynamic class, so a subclass does not match here, unlike the template
        // overload. Entries must not be null, which OnCreate ensures for the authored list.
        if (std::type_index(typeid(*a)) == std::type_index(type)) {
            return a.get();
        }
    }
    return nullptr;
}

template <typename Fn>
void CharacterAbilities::ForEachActive(Fn&& fn)
{
    // A snapshot, so abilities may start and stop others from the hook; inline for the usual
    // handful of active abilities, so the pass allocates nothing.
    constexpr std::size_t InlineCount = 16;
    std::array<Ability*, InlineCount> inlineBuffer;
    std::vector<Ability*> spill;
    std::span<Ability*> snapshot;
    // Up to 16 pointers are copied to the stack; 17 or more go to the vector. Both buffers live
    // until the function returns, so the span stays valid through every hook.
    if (m_active.size() <= InlineCount) {
        std::copy(m_active.begin(), m_active.end(), inlineBuffer.begin());
        snapshot = std::span<Ability*>(inlineBuffer.data(), m_active.size());
    } else {
        spill.assign(m_active.begin(), m_active.end());
        snapshot = spill;
    }
    for (Ability* ability : snapshot) {
        // Rechecked at each turn: if the first ability's hook stops the second, the second is
        // skipped. One started during the walk is not in the snapshot and waits for the next pass.
        if (ability->IsActive()) {
            fn(*ability);
        }
    }
}

// --- lifecycle ---------------------------------------------------------------------------------

void CharacterAbilities::OnCreate()
{
    Engine::SceneObject& self = GetSceneObject();
    // An empty entry ("null" in the template) would break every pass; drop it with a word.
    for (std::size_t i = m_Abilities.size(); i-- > 0;) {
        // Walking from the back keeps lower positions unshifted, so the logged number is the
        // authored one: with entries 1 and 3 of 4 empty, it reports 3 and then 1.
        if (!m_Abilities[i]) {
            Engine::Log::Error("CharacterAbilities on '{}': ability {} is empty and was left out", self.GetName(), i);
            m_Abilities.erase(m_Abilities.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    m_animatorMonitor = self.GetComponent<AnimatorMonitor>();
    CharacterLocomotion* locomotion = self.GetComponent<CharacterLocomotion>();
    m_active.clear();
    // An ability is held at most once, so one slot for each listed ability lets later starts
    // append without allocating.
    m_active.reserve(m_Abilities.size());
    for (std::size_t i = 0; i < m_Abilities.size(); ++i) {
        // Indexes are handed out after the empty entries are gone. All abilities are initialized
        // before the first OnAwake, so an OnAwake can already work with its siblings.
        m_Abilities[i]->Initialize(*this, locomotion, static_cast<int>(i));
    }
    for (const std::unique_ptr<Ability>& a : m_Abilities) {
        a->OnAwake();
    }
    m_subscriptions.Add(self, CharacterEvents::OnCharacterAbilityActive,
                        Bind<&CharacterAbilities::OnCharacterAbilityActive>(this));
}

void CharacterAbilities::OnStart()
{
    for (const std::unique_ptr<Ability>& a : m_Abilities) {
        a->OnStart();
    }
}

void CharacterAbilities::OnDestroy()
{
    // The relay is cleared last, so a stop made inside an ability's OnDestroy still reaches the
    // others.
    for (const std::unique_ptr<Ability>& a : m_Abilities) {
        a->OnDestroy();
    }
    m_subscriptions.Clear();
}

// --- starting and stopping ---------------------------------------------------------------------

bool CharacterAbilities::TryStartAbility(Ability* ability, bool force)
{
    if (!ability) {
        return false;
    }
    // Asked even when forced: the answer may carry side effects (detection) the start relies on.
    if (!ability->CanStartAbility() && !force) {
        return false;
    }
    // Newest first. Stops shrink the list below the walk's position only.
    for (std::size_t i = m_active.size(); i-- > 0;) {
        // A stop hook may stop further abilities. If the list shrinks from 4 to 1 while i is 3,
        // positions 2 and 1 are skipped and the walk resumes at 0.
        if (i >= m_active.size()) {
            continue;
        }
        Ability* active = m_active[i];
        // Force does not override this veto. It may come from an older ability after newer ones
        // were already stopped, and those stay stopped.
        if (active->ShouldBlockAbilityStart(*ability)) {
            return false;
        }
        if (active == ability) {
            // A restart: the running instance ends first, concurrent or not, so its stop hook
            // undoes what its start did before the start runs again.
            TryStopAbility(active, true);
        } else if (!ability->IsConcurrent() && !active->IsConcurrent()) {
            // Starting index 2 is refused while index 1 runs, but ends a running index 3.
            // Concurrent abilities on either side skip this comparison.
            if (active->Index() < ability->Index()) {
                return false;
            }
            TryStopAbility(active, true);
        }
    }
    for (std::size_t i = m_active.size(); i-- > 0;) {
        if (i >= m_active.size()) {
            continue;
        }
        Ability* active = m_active[i];
        // A second walk, so these stops happen only once no active ability has refused the start.
        if (ability->ShouldStopActiveAbility(*active)) {
            TryStopAbility(active, true);
        }
    }
    // Must follow the stops above, because each stop of an animated ability rewrites the
    // animator's index. It precedes OnAbilityStarted, so the start hook runs with the new index
    // already set.
    if (ability->m_AbilityIndexParameter != -1) {
        ApplyAbilityIndex(ability->m_AbilityIndexParameter);
    }
    // A hook run by one of the stops may have started this same ability already; a duplicate entry
    // would call its hooks twice per pass.
    if (std::find(m_active.begin(), m_active.end(), ability) == m_active.end()) {
        m_active.push_back(ability);
    }
    ability->m_isActive = true;
    ability->OnAbilityStarted();
    // Cleared only after the start hook, which can still read which input fired it.
    ability->m_inputIndex = -1;
    EventHandler::Execute(Corekit::EventScope(GetSceneObject()), CharacterEvents::OnCharacterAbilityActive,
                                          ability, true);
    return true;
}

bool CharacterAbilities::TryStopAbility(Ability* ability, bool force)
{
    if (!ability || !ability->IsActive()) {
        return false;
    }
    if (!force && !ability->CanStopAbility()) {
        return false;
    }
    // An index of -1 means the ability has no animator state, so its stop leaves the animator
    // alone.
    const bool animated = ability->m_AbilityIndexParameter != -1;
    if (animated) {
        ApplyAbilityIndex(-1);
        if (AnimatorMonitor* monitor = Monitor()) {
            monitor->SetAbilityIntDataParameter(-1);
        }
    }
    // The flag drops before the hook, so a nested stop of the same ability returns false instead
    // of recursing.
    ability->m_isActive = false;
    ability->OnAbilityStopped();
    ability->m_inputIndex = -1;
    // Looked up after the hook, which may have changed the list and moved this entry.
    if (auto it = std::find(m_active.begin(), m_active.end(), ability); it != m_active.end()) {
        m_active.erase(it);
    }
    EventHandler::Execute(Corekit::EventScope(GetSceneObject()), CharacterEvents::OnCharacterAbilityActive,
                                          ability, false);
    if (animated) {
        // The animation shows the last-started ability that still has a state.
        for (Ability* active : m_active) {
            // Writes in start order so the last one wins: indexes 3, -1, 7 leave the animator at
            // 7.
            if (active->m_AbilityIndexParameter != -1) {
                ApplyAbilityIndex(active->m_AbilityIndexParameter);
            }
        }
    }
    return true;
}

void CharacterAbilities::StopAllAbilities(bool force)
{
    // Unforced, an ability may refuse and keep running. One started by another's stop hook is not
    // in the snapshot and also survives.
    ForEachActive([this, force](Ability& a) { TryStopAbility(&a, force); });
}

void CharacterAbilities::ApplyAbilityIndex(int value)
{
    if (AnimatorMonitor* monitor = Monitor()) {
        monitor->SetAbilityIndexParameter(value);
    }
}

void CharacterAbilities::OnCharacterAbilityActive(Ability* ability, bool active)
{
    if (!ability) {
        return;
    }
    // On a start the list already holds the new ability, so it hears its own event; on a stop it
    // has left the list and does not.
    ForEachActive([ability, active](Ability& a) { a.OnAbilityActive(*ability, active); });
}

// --- passes ------------------------------------------------------------------------------------

void CharacterAbilities::UpdateAbilities()
{
    for (const std::unique_ptr<Ability>& owned : m_Abilities) {
        Ability* a = owned.get();
        if (a->IsActive()) {
            // The start test sits in the else branch, so an ability that ends here is not
            // restarted by this test until the next step.
            if (a->m_StopType == Ability::AbilityStopType::Automatic) {
                TryStopAbility(a, false);
            }
        } else if (a->m_StartType == Ability::AbilityStartType::Automatic) {
            TryStartAbility(a, false);
        }
        // Read again because the try above may have been refused, or a hook may have changed the
        // state.
        if (a->IsActive()) {
            a->UpdateAbility();
        } else {
            a->UpdateInactiveAbility();
        }
    }
}

void CharacterAbilities::UpdateInputAbilities(Network::INetworkInputBridge& input)
{
    for (const std::unique_ptr<Ability>& owned : m_Abilities) {
        Ability* a = owned.get();
        if (a->IsActive()) {
            // The input only requests the stop; being unforced, CanStopAbility can still refuse
            // it.
            if (a->CanInputStopAbility(input)) {
                TryStopAbility(a, false);
            }
        } else if (a->CanInputStartAbility(input)) {
            TryStartAbility(a, false);
        }
        // Valid only inside the start or stop it fired; a refused one leaves nothing behind.
        a->m_inputIndex = -1;
    }
}

void CharacterAbilities::UpdatePosition()
{
    ForEachActive([](Ability& a) { a.UpdatePosition(); });
}

void CharacterAbilities::UpdateRotation()
{
    ForEachActive([](Ability& a) { a.UpdateRotation(); });
}

void CharacterAbilities::LateUpdateActiveAbilities()
{
    ForEachActive([](Ability& a) { a.LateUpdate(); });
}

// --- engine hooks ------------------------------------------------------------------------------

void CharacterAbilities::OnUpdate()
{
    ForEachActive([](Ability& a) { a.Update(); });
}

void CharacterAbilities::OnAnimatorMove()
{
    ForEachActive([](Ability& a) { a.OnAnimatorMove(); });
}

void CharacterAbilities::OnTriggerEnter(Engine::Collider& other)
{
    for (const std::unique_ptr<Ability>& a : m_Abilities) {
        a->OnTriggerEnter(other);
    }
}

void CharacterAbilities::OnTriggerExit(Engine::Collider& other)
{
    for (const std::unique_ptr<Ability>& a : m_Abilities) {
        a->OnTriggerExit(other);
    }
}

} // namespace Controller::Character::Abilities
