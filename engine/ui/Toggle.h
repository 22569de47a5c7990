#pragma once
// Toggle and ToggleGroup: an on/off switch, and a set of switches of which one is on.
//
//   toggle->OnValueChanged().Add([this](bool on) { SaveAutoShooting(on); });
//   toggle->SetIsOnWithoutNotify(saved);      // show a stored value without reacting to it
//   toggle->SetGroup(mapGroup);               // mutually exclusive with the group's others
//
// m_Graphic (the check mark) is shown exactly while the toggle is on. In a group that does not
// allow switching off, the toggle that is on stays on when clicked, and turning one on turns
// the others off (each notifying its listeners).
#include "engine/core/Listeners.h"
#include "engine/ui/Selectable.h"

#include <vector>

namespace Engine {

class ToggleGroup;

class Toggle : public Selectable {
public:
    bool m_IsOn = false;
    Ref<Graphic> m_Graphic;
    Ref<ToggleGroup> m_Group;

    Listeners<bool>& OnValueChanged() { return m_onValueChanged; }
    bool IsOn() const { return m_IsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* GetGroup() const { return m_Group.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(const PointerEvent& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void RefreshGraphic();

    Listeners<bool> m_onValueChanged;
    Ref<ToggleGroup> m_registeredGroup;   // the group whose list holds this toggle
};

class ToggleGroup : public Component {
public:
    bool m_AllowSwitchOff = false;

    bool AnyTogglesOn() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void NotifyToggleOn(Toggle& toggle, bool notify);

    std::vector<Ref<Toggle>> m_toggles;
};

} // namespace Engine
