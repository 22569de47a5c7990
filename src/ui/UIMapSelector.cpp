#include "src/ui/UIMapSelector.h"

#include "src/core/Extensions.h"
#include "src/game/GameManager.h"
#include "src/game/MapManager.h"
#include "src/ui/UiHelpers.h"

#include "engine/core/SceneObject.h"

namespace UI {

void UIMapSelector::OnCreate()
{
    RefreshList();
}

void UIMapSelector::SetMap(const Game::MapData* map)
{
    if (Game::MapManager* maps = Game::MapManager::Instance()) {
        maps->SetMap(map);
    }
}

void UIMapSelector::RefreshList()
{
    Engine::Transform* content = m_Content.Get();
    Game::MapManager* maps = Game::MapManager::Instance();
    if (!content || !maps) {
        return;
    }
    Corekit::TransformExtensions::DestroyChildren(*content);
    for (const Game::MapData* map : maps->Maps()) {
        if (auto* toggle = CloneInto<UIMapToggle>(m_ToggleTemplate, content, "UIMapSelector")) {
            toggle->Initialize(map, *this);
        }
    }
}

void UIMapToggle::OnCreate()
{
    SetSelected(false);
    ListenToToggle();
}

void UIMapToggle::OnDestroy()
{
    if (Engine::Toggle* toggle = m_Toggle.Get(); toggle && m_changeId != 0) {
        toggle->OnValueChanged().Remove(m_changeId);
    }
    m_changeId = 0;
}

void UIMapToggle::ListenToToggle()
{
    // Toggles made under a hidden menu are initialised before their OnCreate runs.
    if (m_changeId != 0) {
        return;
    }
    m_Toggle = GetComponent<Engine::Toggle>();
    if (Engine::Toggle* toggle = m_Toggle.Get()) {
        const Engine::Ref<UIMapToggle> self(this);
        m_changeId = toggle->OnValueChanged().Add([self](bool isOn) {
            if (UIMapToggle* mapToggle = self.Get()) {
                mapToggle->OnValueChanged(isOn);
            }
        });
    }
}

void UIMapToggle::Initialize(const Game::MapData* map, UIMapSelector& selector)
{
    m_Map = map;
    m_Selector = &selector;
    if (map && m_IconImage) {
        m_IconImage->SetSprite(LoadSprite(map->Icon()));
    }
    if (map && m_TitleText) {
        m_TitleText->SetText(map->Title());
    }
    ListenToToggle();
    if (Engine::Toggle* toggle = m_Toggle.Get()) {
        toggle->SetGroup(selector.ToggleGroup());
    }
}

void UIMapToggle::OnValueChanged(bool isOn)
{
    if (isOn && m_Map) {
        if (UIMapSelector* selector = m_Selector.Get()) {
            selector->SetMap(m_Map);
        }
        if (Game::GameManager* manager = Game::GameManager::Instance()) {
            manager->StartGame();
        }
        SwitchOffSilently();
    }
    SetSelected(isOn);
}

void UIMapToggle::SwitchOffSilently()
{
    // A toggle that stays on ignores the next tap: back in the menu, the same map would no
    // longer start. The group refuses to have none on unless it switches them all off itself;
    // a toggle under a menu hidden meanwhile has already left its group.
    Engine::Toggle* toggle = m_Toggle.Get();
    if (!toggle) {
        return;
    }
    if (Engine::ToggleGroup* group = toggle->GetGroup()) {
        group->SetAllTogglesOff(false);
    }
    if (toggle->IsOn()) {
        toggle->SetIsOnWithoutNotify(false);
    }
}

void UIMapToggle::SetSelected(bool /*isSelected*/)
{
    SetShown(m_Selected.Get(), false);
}

} // namespace UI
