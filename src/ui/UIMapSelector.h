#pragma once
// UIMapSelector: the menu's map list, one toggle per map of the map manager, built once when
// the list is created. Tapping a map makes it the current map (the saved progression index is
// left alone) and starts a game on it at once.
//
//   {"type": "UIMapSelector", "m_ToggleTemplate": {"template": "UI/MapToggle"},
//    "m_Content": {"ref": "mapList"}, "m_ToggleGroup": {"ref": "mapList", "component": "ToggleGroup"}}
//
// The selection marker of a toggle (m_Selected) is hidden when the toggle is made and after
// every change: a tap starts the game, so a selected state is never shown. The tapped toggle
// is switched off again without notice, so every later tap (on the same map too) starts a game.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Game {
class MapData;
}

namespace UI {

class UIMapSelector : public Engine::Component {
public:
    Engine::TemplateRef m_ToggleTemplate;     // root carries a UIMapToggle and a Toggle
    Engine::Ref<Engine::Transform> m_Content;
    Engine::Ref<Engine::ToggleGroup> m_ToggleGroup;

    Engine::ToggleGroup* ToggleGroup() const { return m_ToggleGroup.Get(); }
    // The map manager's current map becomes `map`.
    void SetMap(const Game::MapData* map);
    void RefreshList();

    void OnCreate() override;
};

class UIMapToggle : public Engine::Component {
public:
    Engine::Ref<Engine::Image> m_IconImage;   // optional
    Engine::Ref<Engine::Text> m_TitleText;    // optional
    Engine::Ref<Engine::Image> m_Selected;    // selection marker

    const Game::MapData* Map() const { return m_Map; }
    void Initialize(const Game::MapData* map, UIMapSelector& selector);
    // On: select the map and start the game. Always: hide the marker.
    void OnValueChanged(bool isOn);
    // Hides the marker, whatever the argument.
    void SetSelected(bool isSelected);

    void OnCreate() override;
    void OnDestroy() override;

private:
    void ListenToToggle();
    void SwitchOffSilently();

    const Game::MapData* m_Map = nullptr;
    Engine::Ref<UIMapSelector> m_Selector;
    Engine::Ref<Engine::Toggle> m_Toggle;
    Engine::ListenerId m_changeId = 0;
};

} // namespace UI
