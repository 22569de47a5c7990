#pragma once
// Pausing. UIPauseControl (on the canvas, always active) pauses a match in play on the "Pause"
// button (Escape, gamepad Start, the touch pause button) and by itself when the window loses
// focus or is hidden, as a phone app does in the background. Pausing stops game time (time
// scale 0: physics, routines, the round clock), silences the player's input and opens the
// pause panel: RESUME, SETTINGS, EXIT TO MENU. "Pause" again resumes. The settings panel opens
// from the pause panel (BACK returns to it) and from the menu's settings button (BACK closes it).
//
//   UIPauseControl::Instance()->Pause();    // also Resume(), OpenSettings(), ExitToMenu()
//
// The menu's quit button (desktop builds only; it hides itself elsewhere) asks the application
// to end.
#include "src/core/Singleton.h"
#include "src/ui/UIButtons.h"
#include "src/ui/UISettingsPanel.h"
#include "src/ui/UIWindows.h"

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

#include <string>

namespace UI {

class UIPausePanel final : public UIBaseWindow {
public:
    Engine::Ref<Engine::Button> m_ResumeButton;
    Engine::Ref<Engine::Button> m_SettingsButton;
    Engine::Ref<Engine::Button> m_ExitButton;

    void OnCreate() override;
};

class UIPauseControl final : public Corekit::Singleton<UIPauseControl> {
public:
    Engine::Ref<UIPausePanel> m_PausePanel;
    Engine::Ref<UISettingsPanel> m_SettingsPanel;
    Engine::Ref<Engine::SceneObject> m_GameUI;   // the match screen: a match is on while it is up
    std::string m_PauseButton = "Pause";

    bool IsPaused() const { return m_paused; }
    // A match is on and no other window (the finish window) is open.
    bool CanPause() const;
    void Pause();
    void Resume();
    void ExitToMenu();
    // From the pause panel (BACK returns to it) or from the menu (BACK closes it).
    void OpenSettings();
    void CloseSettings();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnFocusChanged(bool focused) override;
    void OnDestroy() override;

private:
    struct Wiring {
        Engine::Ref<Engine::Button> button;
        Engine::ListenerId id = 0;
    };
    void Wire(Engine::Button* button, void (UIPauseControl::*action)());

    bool m_paused = false;
    float m_scaleBefore = 1.0f;
    bool m_inputWasPaused = false;   // the player's input as the match had it (between rounds: off)
    std::vector<Wiring> m_wiring;
};

// Menu buttons: open the settings panel; quit the game (desktop only).
class UISettingsButton final : public UIButtonBehaviour {
public:
    void OnClick() override;
};

class UIQuitButton final : public UIButtonBehaviour {
public:
    void OnCreate() override;
    void OnClick() override;
};

} // namespace UI
