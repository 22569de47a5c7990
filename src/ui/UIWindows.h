#pragma once
// Modal windows: at most one is open at a time (UIWindowManager); showing a window hides the
// one that was open. The game has one window, UIFinishWindow, shown when a match is decided.
//
//   window->Show(false);            // open: activates its object, hides the previous window
//   window->Hide(false);            // close
//
// The `silent` flag is carried for windows that animate; none does yet. In batch mode the finish
// window goes on to the next map by itself, since nobody is there to click.
#include "src/core/Scheduler.h"
#include "src/core/Singleton.h"
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace UI {

class UIBaseWindow : public Engine::Component {
public:
    bool IsOpened() const { return m_isOpened; }

    virtual void Show(bool silent);
    virtual void Hide(bool silent);

    // Opened, centred in its parent.
    void OnCreate() override;

private:
    bool m_isOpened = false;
};

class UIWindowManager final : public Corekit::Singleton<UIWindowManager> {
public:
    UIBaseWindow* CurrentWindow() const { return m_CurrentWindow.Get(); }

    // The open window other than `window` (if any) is hidden; `window` becomes current.
    void OnWindowShowed(UIBaseWindow& window);
    void OnWindowHided(UIBaseWindow& /*window*/) {}

private:
    Engine::Ref<UIBaseWindow> m_CurrentWindow;
};

// The end of a match: the outcome (from the player's side) with the game data's colour and
// game text, a restart button (same map) and a next button (the next map of the progression,
// offered whatever the outcome). Opening it asks the advertising manager for an interstitial.
class UIFinishWindow : public UIBaseWindow {
public:
    Engine::Ref<Engine::Text> m_ResultText;
    Engine::Ref<Engine::Image> m_ColorImage;   // optional
    Engine::Ref<Engine::Button> m_RestartButton;
    Engine::Ref<Engine::Button> m_NextButton;

    void SetResult(Game::GameFinish result);
    void OnGameFinished(Game::GameFinish finishType);
    void OnClickRestart();
    void OnClickNext();
    virtual void OnMatchStarted() {}
    virtual void OnMatchEnded() {}

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Subscribe();

    // Seconds of game time a headless run shows the finish window before going on.
    static constexpr float HeadlessNextDelay = 1.0f;

    Engine::ListenerId m_restartId = 0;
    Engine::ListenerId m_nextId = 0;
    Corekit::ScheduledEvent m_headlessNext;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace UI
