/*
 * Switches toggles and keeps a group to one that is on. State changes go through Set, which lets
 * the group turn the others off before the toggle's own listeners run. Toggles register with their
 * group while enabled and leave it when disabled, so the group only weighs registered ones.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace Engine {

void Toggle::RefreshGraphic()
{
    if (Graphic* g = m_Graphic.Get()) {
        g->SetEnabled(m_IsOn);
    }
}

void Toggle::Set(bool on, bool notify)
{
    const bool was = m_IsOn;
    m_IsOn = on;
    ToggleGroup* group = m_Group.Get();
    if (group && IsActiveAndEnabled() && group->IsActiveAndEnabled()) {
        // m_IsOn is already written, so AnyTogglesOn sees the new state. Clicking off the only
        // toggle that is on finds none left, sets it back to true, and the comparison with was
        // below then fires no event.
        if (m_IsOn || (!group->m_AllowSwitchOff && !group->AnyTogglesOn())) {
            m_IsOn = true;
            group->NotifyToggleOn(*this, notify);
        }
    }
    RefreshGraphic();
    if (notify && m_IsOn != was) {
        m_onValueChanged.Invoke(m_IsOn);
    }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::SetGroup(ToggleGroup* group)
{
    // Leaves the group whose list holds this toggle, which can differ from m_Group if that field
    // was written directly.
    if (ToggleGroup* old = m_registeredGroup.Get()) {
        old->Unregister(*this);
    }
    m_registeredGroup = nullptr;
    m_Group = group;
    if (group && IsActiveAndEnabled()) {
        group->Register(*this);
        m_registeredGroup = group;
        // A toggle that joins while on wins over the one that was on before.
        if (m_IsOn) {
            group->NotifyToggleOn(*this, true);
        }
    }
}

void Toggle::OnPointerClick(const PointerEvent&)
{
    if (IsActiveAndEnabled() && IsInteractable()) {
        SetIsOn(!m_IsOn);
    }
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    if (ToggleGroup* group = m_Group.Get()) {
        group->Register(*this);
        m_registeredGroup = group;
        if (m_IsOn) {
            group->NotifyToggleOn(*this, true);
        }
    }
    RefreshGraphic();
}

void Toggle::OnDisable()
{
    if (ToggleGroup* group = m_registeredGroup.Get()) {
        group->Unregister(*this);
    }
    m_registeredGroup = nullptr;
    Selectable::OnDisable();
}

void ToggleGroup::Register(Toggle& toggle)
{
    for (const Ref<Toggle>& t : m_toggles) {
        if (t.Get() == &toggle) {
            return;
        }
    }
    m_toggles.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle)
{
    // Also sweeps out references whose toggle no longer exists.
    m_toggles.erase(std::remove_if(m_toggles.begin(), m_toggles.end(),
                                   [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; }),
                    m_toggles.end());
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

Toggle* ToggleGroup::GetFirstActiveToggle() const
{
    for (const Ref<Toggle>& t : m_toggles) {
        if (Toggle* toggle = t.Get(); toggle && toggle->m_IsOn) {
            return toggle;
        }
    }
    return nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify)
{
    // A copy: listeners of the switched-off toggles may regroup toggles.
    const std::vector<Ref<Toggle>> toggles = m_toggles;
    for (const Ref<Toggle>& t : toggles) {
        Toggle* other = t.Get();
        // Tested at each turn, since an earlier listener may have destroyed or switched this
        // toggle.
        if (other && other != &on && other->m_IsOn) {
            other->m_IsOn = false;
            other->RefreshGraphic();
            if (notify) {
                other->m_onValueChanged.Invoke(false);
            }
        }
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify)
{
    const bool allowed = m_AllowSwitchOff;
    // Without this, Set would turn the last remaining toggle back on. The group's own setting is
    // restored after the loop.
    m_AllowSwitchOff = true;
    const std::vector<Ref<Toggle>> toggles = m_toggles;
    for (const Ref<Toggle>& t : toggles) {
        if (Toggle* toggle = t.Get()) {
            toggle->Set(false, notify);
        }
    }
    m_AllowSwitchOff = allowed;
}


} // namespace Engine
