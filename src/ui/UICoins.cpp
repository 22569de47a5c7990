/*
 * Shows the stored coin total, follows its changes while enabled, and plays a short bump of colour
 * and height on request. OnCreate records the resting colour and position, and AnimateRoutine
 * returns to those records after the bump. Subscriptions last from OnEnable to OnDisable, so the
 * two have to mirror each other.
 */
#include "src/ui/UICoins.h"

#include "src/core/Delegate.h"
#include "src/game/GameManager.h"
#include "src/game/SaveManager.h"

#include "engine/core/SceneObject.h"

#include <string>

namespace UI {

void UICoins::OnCreate()
{
    // Null when the transform is of another kind; the bump then changes the colour only.
    m_RectTransform = dynamic_cast<Engine::RectTransform*>(&GetTransform());
    if (m_BackgroundImage) {
        m_StartBackgroundColor = m_BackgroundImage->GetColor();
    }
    if (m_RectTransform) {
        const Engine::Vec2 anchored = m_RectTransform->GetAnchoredPosition();
        m_StartPosition = Engine::Vec3(anchored.x, anchored.y, 0.0f);
    }
}

void UICoins::OnEnable()
{
    // Catches up with changes made while the display was disabled and not subscribed.
    Refresh();
    Game::Coins::OnValueChanged().Add(Corekit::Bind<&UICoins::OnValueChanged>(this));
    if (Engine::Button* button = m_AddCoinsButton.Get()) {
        const Engine::Ref<UICoins> self(this);
        m_addCoinsId = button->OnClick().Add([self] {
            if (UICoins* coins = self.Get()) {
                coins->OnClickAddCoins();
            }
        });
    }
}

void UICoins::OnDisable()
{
    // The delegate is built anew here, so it has to name the same method and object as the one
    // added in OnEnable.
    Game::Coins::OnValueChanged().Remove(Corekit::Bind<&UICoins::OnValueChanged>(this));
    if (Engine::Button* button = m_AddCoinsButton.Get(); button && m_addCoinsId != 0) {
        button->OnClick().Remove(m_addCoinsId);
    }
    m_addCoinsId = 0;
}

void UICoins::OnValueChanged(int /*changeValue*/)
{
    // Rereads the total instead of adding the change, so the label can't drift away from the
    // store.
    Refresh();
}

void UICoins::Refresh()
{
    if (m_ValueText) {
        m_ValueText->SetText(std::to_string(Game::Coins::Value()));
    }
}

void UICoins::Animate()
{
    Engine::Component* host = Game::GameManager::Instance();
    if (!host || !host->IsActiveAndEnabled()) {
        host = this;   // no game manager (a menu test scene): bump on the display itself
    }
    // Tested again because the fallback host, this display, may be inactive itself; no bump is
    // played then.
    if (host->IsActiveAndEnabled()) {
        Engine::StartRoutine(*host, AnimateRoutine(Engine::Ref<UICoins>(this)));
    }
}

// Works through a handle because its host may be the game manager, which can outlive the display.
// The handle is resolved again after the wait for the same reason.
Engine::Routine UICoins::AnimateRoutine(Engine::Ref<UICoins> coins)
{
    if (UICoins* c = coins.Get()) {
        if (c->m_BackgroundImage) {
            c->m_BackgroundImage->SetColor(BumpColor);
        }
        if (c->m_RectTransform) {
            // Measured from the recorded position, not the current one: two bumps in quick
            // succession both go to the start plus BumpHeight, not to twice that height.
            c->m_RectTransform->SetAnchoredPosition(Engine::Vec2(c->m_StartPosition.x, c->m_StartPosition.y + BumpHeight));
        }
    }
    co_await Engine::WaitSeconds(BumpDuration);
    if (UICoins* c = coins.Get()) {
        if (c->m_RectTransform) {
            c->m_RectTransform->SetAnchoredPosition(Engine::Vec2(c->m_StartPosition.x, c->m_StartPosition.y));
        }
        if (c->m_BackgroundImage) {
            c->m_BackgroundImage->SetColor(c->m_StartBackgroundColor);
        }
    }
}

} // namespace UI
