#include "src/ui/UIManager.h"

#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/ui/LoadScreen.h"
#include "src/ui/UICoins.h"

namespace UI {

using Controller::Events;
using Corekit::Bind;
using Corekit::EventHandler;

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
    Show(m_Input, false);
    Subscribe(true);
    Game::ILoadScreenPresenter::Register(this);
}

void UIManager::ShowLoadScreen(bool show)
{
    if (UI::LoadScreen* screen = LoadScreen()) {
        screen->ShowOrHide(show);
    }
}

void UIManager::OnStart()
{
    Show(m_GameUI, false);
}

void UIManager::OnDestroy()
{
    Game::ILoadScreenPresenter::Unregister(this);
    Subscribe(false);
    Singleton::OnDestroy();
}

void UIManager::Subscribe(bool subscribe)
{
    const auto paused = Bind<&UIManager::OnMatchPaused>(this);
    const auto willStart = Bind<&UIManager::OnMatchWillStart>(this);
    const auto started = Bind<&UIManager::OnMatchStarted>(this);
    const auto ended = Bind<&UIManager::OnMatchEnded>(this);
    const auto finished = Bind<&UIManager::OnGameFinished>(this);
    if (subscribe) {
        EventHandler::Subscribe(Events::OnMatchPaused, paused);
        EventHandler::Subscribe(Events::OnMatchWillStart, willStart);
        EventHandler::Subscribe(Events::OnMatchStarted, started);
        EventHandler::Subscribe(Events::OnMatchEnded, ended);
        EventHandler::Subscribe(Events::OnGameFinished, finished);
    } else {
        EventHandler::Unsubscribe(Events::OnMatchPaused, paused);
        EventHandler::Unsubscribe(Events::OnMatchWillStart, willStart);
        EventHandler::Unsubscribe(Events::OnMatchStarted, started);
        EventHandler::Unsubscribe(Events::OnMatchEnded, ended);
        EventHandler::Unsubscribe(Events::OnGameFinished, finished);
    }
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
