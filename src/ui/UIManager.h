#pragma once
// UIManager: switches the canvas's three roots with the match: the menu (maps, coins, start),
// the match screen (HUD, weapon choice) and the touch-input overlay.
//
//   "OnMatchWillStart"   menu hidden (the load screen covers the map loading)
//   "OnMatchStarted"     match screen and input overlay shown
//   "OnMatchPaused"(p)   input overlay shown exactly while not paused
//   "OnMatchEnded"       match screen and input overlay hidden, menu shown
//
// The input overlay starts hidden, the match screen is hidden before the first frame. Game
// logic reaches the two displays it drives directly: CoinsUI() and LoadScreen().
//
// IsRoundInPlay(): the input overlay is up and neither the weapon choice nor a window (the
// finish window, the pause and settings panels) covers it. The application captures the mouse
// exactly then.
#include "src/core/Singleton.h"
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"
#include "src/ui/LoadScreen.h"
#include "src/ui/UICoins.h"
#include "src/ui/UIWeaponSelect.h"
#include "src/ui/UIWindows.h"
#include "src/game/LoadScreenPresenter.h"

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace UI {

class UIManager final : public Corekit::Singleton<UIManager>, public Game::ILoadScreenPresenter {
public:
    Engine::Ref<Engine::SceneObject> m_Input;
    Engine::Ref<Engine::SceneObject> m_GameUI;
    Engine::Ref<Engine::SceneObject> m_MenuUI;
    Engine::Ref<UICoins> m_CoinsUI;
    Engine::Ref<UI::LoadScreen> m_LoadScreen;
    Engine::Ref<UIWeaponSelect> m_WeaponSelect;   // optional: its screen keeps the pointer free

    UICoins* CoinsUI() const { return m_CoinsUI.Get(); }
    UI::LoadScreen* LoadScreen() const { return m_LoadScreen.Get(); }

    void OnMatchPaused(bool paused);
    void OnMatchWillStart();
    void OnMatchStarted();
    void OnMatchEnded();
    void OnGameFinished(Game::GameFinish /*result*/) {}
    void ShowLoadScreen(bool show) override;
    bool IsRoundInPlay() const;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Subscribe();

    Engine::Ref<UIWindowManager> m_windows;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace UI
