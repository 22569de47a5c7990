/*
 * Maps match events onto the active state of the screen roots. The subscriptions made at creation
 * call the handlers, and these go through one helper that skips unassigned roots. No match state
 * is stored: whether a round is in play is read back from what is active in the scene at the time
 * of the call.
 */
#include "src/ui/UIManager.h"

#include "src/character/EventNames.h"
#include "src/ui/LoadScreen.h"
#include "src/ui/UICoins.h"

namespace UI {

using Controller::Events;
using Corekit::Bind;

namespace {

void Show(const Engine::Ref<Engine::SceneObject>& root, bool shown)
{
    if (Engine::SceneObject* object = root.Get()) {
        object->SetActive(shown);
    }
}

} // namespace

void UIManager::OnCreate()
{
    Singleton::OnCreate();
    m_windows = GetComponent<UIWindowManager>();
    Show(m_Input, false);
    Subscribe();
    Game::ILoadScreenPresenter::Register(this);
}

void UIManager::ShowLoadScreen(bool show)
{
    if (UI::LoadScreen* screen = LoadScreen()) {
        screen->ShowOrHide(show);
    }
}

bool UIManager::IsRoundInPlay() const
{
    // Asks for the whole hierarchy, so an overlay under a hidden parent counts as down too. A
    // missing weapon choice or window manager counts as covering nothing, while a missing overlay
    // means no round.
    const Engine::SceneObject* input = m_Input.Get();
    if (!input || !input->IsActiveInHierarchy()) return false;
    if (const UIWeaponSelect* choice = m_WeaponSelect.Get(); choice && choice->GetSceneObject().IsActiveInHierarchy()) {
        return false;
    }
    const UIWindowManager* windows = m_windows.Get();
    const UIBaseWindow* window = windows ? windows->CurrentWindow() : nullptr;
    return !(window && window->IsOpened());
}

void UIManager::OnStart()
{
    Show(m_GameUI, false);
}

void UIManager::OnDestroy()
{
    // Unregisters and drops the subscriptions before the base class is torn down, so no load
    // screen request or match event reaches a half-destroyed manager.
    Game::ILoadScreenPresenter::Unregister(this);
    m_subscriptions.Clear();
    Singleton::OnDestroy();
}

void UIManager::Subscribe()
{
    m_subscriptions.Add(Events::OnMatchPaused, Bind<&UIManager::OnMatchPaused>(this));
    m_subscriptions.Add(Events::OnMatchWillStart, Bind<&UIManager::OnMatchWillStart>(this));
    m_subscriptions.Add(Events::OnMatchStarted, Bind<&UIManager::OnMatchStarted>(this));
    m_subscriptions.Add(Events::OnMatchEnded, Bind<&UIManager::OnMatchEnded>(this));
    m_subscriptions.Add(Events::OnGameFinished, Bind<&UIManager::OnGameFinished>(this));
}

void UIManager::OnMatchPaused(bool paused)
{
    Show(m_Input, !paused);
}

void UIManager::OnMatchWillStart()
{
    Show(m_MenuUI, false);
}

void UIManager::OnMatchStarted()
{
    Show(m_Input, true);
    Show(m_GameUI, true);
}

void UIManager::OnMatchEnded()
{
    Show(m_GameUI, false);
    Show(m_MenuUI, true);
    Show(m_Input, false);
}

} // namespace UI
