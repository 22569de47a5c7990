#pragma once
// The menu's start button and the match screen's exit button. Each listens to the Button on
// its own object.
//
//   UIStartButton   GameManager::StartGame (nothing while a match runs)
//   UIExitButton    only while a match runs: stop the game manager's routines, EndGame
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

namespace UI {

// Shared wiring: takes the Button on the same object and calls OnClick on its clicks.
class UIButtonBehaviour : public Engine::Component {
public:
    Engine::Button* Button() const { return m_Button.Get(); }
    virtual void OnClick() = 0;

    void OnCreate() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> m_Button;
    Engine::ListenerId m_clickId = 0;
};

class UIStartButton final : public UIButtonBehaviour {
public:
    void OnClick() override;
};

class UIExitButton final : public UIButtonBehaviour {
public:
    void OnClick() override;
};

} // namespace UI
