/*
 * Connects the Button on an object to a virtual OnClick, which the derived classes turn into calls
 * on the game manager. The base adds its listener in OnCreate and removes it in OnDestroy, so a
 * derived class that overrides either must call the base version.
 */
#include "src/ui/UIButtons.h"

#include "src/game/GameManager.h"

#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace UI {

void UIButtonBehaviour::OnCreate()
{
    m_Button = GetComponent<Engine::Button>();
    if (Engine::Button* button = m_Button.Get()) {
        // The listener holds a handle instead of this, so a click after the component is gone
        // finds null and does nothing.
        const Engine::Ref<UIButtonBehaviour> self(this);
        m_clickId = button->OnClick().Add([self] {
            if (UIButtonBehaviour* behaviour = self.Get()) {
                behaviour->OnClick();
            }
        });
    }
}

void UIButtonBehaviour::OnDestroy()
{
    if (Engine::Button* button = m_Button.Get(); button && m_clickId != 0) {
        button->OnClick().Remove(m_clickId);
    }
    m_clickId = 0;
}

void UIStartButton::OnClick()
{
    if (Game::GameManager* manager = Game::GameManager::Instance()) {
        manager->StartGame();
    }
}

void UIExitButton::OnClick()
{
    Game::GameManager* manager = Game::GameManager::Instance();
    if (manager && manager->CurrentMatch()) {
        Engine::StopAllRoutines(*manager);
        manager->EndGame();
    }
}

} // namespace UI
