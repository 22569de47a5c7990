/*
 * Opens and closes modal windows and runs the end-of-match screen. Show marks a window open,
 * reports it to the manager, which hides the previous one, and then activates it; Hide clears the
 * mark and deactivates. The finish window closes itself once created, waits for the game-finished
 * event, and leaves through Restart or Next, which call the game manager and then hide it. In
 * batch mode a scheduled call takes the place of the Next click.
 */
#include "src/ui/UIWindows.h"

#include "src/character/EventNames.h"
#include "src/game/GameManager.h"
#include "src/game/RoundMode.h"
#include "src/ui/ResultPresentation.h"
#include "src/ui/UiHelpers.h"


#include "engine/core/SceneObject.h"
#include "engine/platform/Device.h"

namespace UI {

using Controller::Events;
using Corekit::Bind;

void UIBaseWindow::OnCreate()
{
    m_isOpened = true;
    CenterInParent(*this);
}

void UIBaseWindow::Show(bool /*silent*/)
{
    m_isOpened = true;
    // Without a manager the window still opens, but nothing closes the one before it.
    if (UIWindowManager* windows = UIWindowManager::Instance()) {
        windows->OnWindowShowed(*this);
    }
    GetSceneObject().SetActive(true);
}

void UIBaseWindow::Hide(bool /*silent*/)
{
    m_isOpened = false;
    if (UIWindowManager* windows = UIWindowManager::Instance()) {
        windows->OnWindowHided(*this);
    }
    GetSceneObject().SetActive(false);
}

void UIWindowManager::OnWindowShowed(UIBaseWindow& window)
{
    // Showing the open window again must not close it.
    UIBaseWindow* current = m_CurrentWindow.Get();
    // Hiding a window leaves it current, so the IsOpened test keeps one that is already closed
    // from being hidden again.
    if (current && current != &window && current->IsOpened()) {
        current->Hide(true);
    }
    m_CurrentWindow = &window;
}

void UIFinishWindow::OnCreate()
{
    UIBaseWindow::OnCreate();
    Subscribe();
    const Engine::Ref<UIFinishWindow> self(this);
    if (Engine::Button* next = m_NextButton.Get()) {
        m_nextId = next->OnClick().Add([self] {
            if (UIFinishWindow* window = self.Get()) {
                window->OnClickNext();
            }
        });
    }
    if (Engine::Button* restart = m_RestartButton.Get()) {
        m_restartId = restart->OnClick().Add([self] {
            if (UIFinishWindow* window = self.Get()) {
                window->OnClickRestart();
            }
        });
    }
    // The base OnCreate left the window marked open, so it is closed here; the subscriptions made
    // above can still open it later.
    Hide(false);
}

void UIFinishWindow::OnDestroy()
{
    // The headless call may still be waiting out its one-second delay, so it is cancelled along
    // with the window.
    Corekit::Scheduler::Cancel(m_headlessNext);
    m_subscriptions.Clear();
    if (Engine::Button* next = m_NextButton.Get(); next && m_nextId != 0) {
        next->OnClick().Remove(m_nextId);
    }
    if (Engine::Button* restart = m_RestartButton.Get(); restart && m_restartId != 0) {
        restart->OnClick().Remove(m_restartId);
    }
    m_nextId = m_restartId = 0;
}

void UIFinishWindow::Subscribe()
{
    m_subscriptions.Add(Events::OnMatchStarted, Bind<&UIFinishWindow::OnMatchStarted>(this));
    m_subscriptions.Add(Events::OnMatchEnded, Bind<&UIFinishWindow::OnMatchEnded>(this));
    m_subscriptions.Add(Events::OnGameFinished, Bind<&UIFinishWindow::OnGameFinished>(this));
}

void UIFinishWindow::SetResult(Game::GameFinish result)
{
    ShowResult(result, ResultText::Game, m_ResultText.Get(), m_ColorImage.Get());
}

void UIFinishWindow::OnGameFinished(Game::GameFinish finishType)
{
    // The result goes in before Show, so the window does not open on the last match's outcome.
    SetResult(finishType);
    Show(false);
    // The advertising manager registers as the interstitial presenter while it exists.
    if (Game::IInterstitialPresenter* ads = Game::IInterstitialPresenter::Current()) {
        ads->ShowInterstitial();
    }
    if (Engine::Device::IsBatchMode()) {
        // Nobody is there to click: go on as Next does, once the decision has been seen by
        // every listener and has stood for a while (a run that stops after this match still
        // ends on its finish view).
        const Engine::Ref<UIFinishWindow> self(this);
        m_headlessNext = Corekit::Scheduler::Schedule(HeadlessNextDelay, [self] {
            if (UIFinishWindow* window = self.Get()) {
                window->OnClickNext();
            }
        });
    }
}

void UIFinishWindow::OnClickRestart()
{
    if (Game::GameManager* manager = Game::GameManager::Instance()) {
        manager->Restart();
    }
    Hide(false);
}

void UIFinishWindow::OnClickNext()
{
    // OnPlayerWin is called after a loss as well, since Next is offered whatever the outcome.
    if (Game::GameManager* manager = Game::GameManager::Instance()) {
        manager->OnPlayerWin();
    }
    Hide(false);
}

} // namespace UI
