#pragma once
// The settings panel (a window, from the pause panel or the menu) and its rows. A row shows one
// setting's value between a "<" and a ">" button; each click steps the setting, which is stored
// and applied at once (PlayerSettings). BACK closes the panel; the pause control decides where
// it goes back to.
//
//   {"type": "UISettingRow", "m_Setting": "MasterVolume", "m_ValueText": {...},
//    "m_LessButton": {...}, "m_MoreButton": {...}}
#include "src/ui/PlayerSettings.h"
#include "src/ui/UIWindows.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Listeners.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace UI {

class UISettingRow final : public Engine::Component {
public:
    Setting m_Setting = Setting::MouseSensitivity;
    Engine::Ref<Engine::Text> m_ValueText;
    Engine::Ref<Engine::Button> m_LessButton;
    Engine::Ref<Engine::Button> m_MoreButton;

    void Step(int direction);
    void Refresh();

    void OnCreate() override;
    void OnEnable() override { Refresh(); }
    void OnDestroy() override;

private:
    Engine::ListenerId m_lessId = 0;
    Engine::ListenerId m_moreId = 0;
};

class UISettingsPanel final : public UIBaseWindow {
public:
    Engine::Ref<Engine::Button> m_BackButton;

    void OnCreate() override;
};

} // namespace UI
