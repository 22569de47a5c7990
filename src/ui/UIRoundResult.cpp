/*
 * Shows and hides the result banner by switching its own object on and off as round and match
 * events arrive. The object is inactive most of the time, so the subscriptions last from creation
 * to destruction and don't depend on it being enabled.
 */
#include "src/ui/UIRoundResult.h"

#include "src/character/EventNames.h"
#include "src/game/RoundMode.h"
#include "src/ui/ResultPresentation.h"
#include "src/ui/UiHelpers.h"

#include "engine/core/SceneObject.h"

namespace UI {

using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;

void UIRoundResult::OnCreate()
{
    CenterInParent(*this);
    GetSceneObject().SetActive(false);
    Subscribe();
}

void UIRoundResult::OnDestroy()
{
    m_subscriptions.Clear();
}

void UIRoundResult::Subscribe()
{
    m_subscriptions.Add(RoundEvents::OnRoundEnded, Bind<&UIRoundResult::OnRoundEnded>(this));
    m_subscriptions.Add(RoundEvents::OnRoundFinished, Bind<&UIRoundResult::OnRoundFinished>(this));
    m_subscriptions.Add(Events::OnMatchEnded, Bind<&UIRoundResult::OnMatchEnded>(this));
}

void UIRoundResult::SetResult(Game::GameFinish result)
{
    ShowResult(result, ResultText::Round, m_ResultText.Get(), m_ColorImage.Get());
}

void UIRoundResult::OnRoundEnded(const std::shared_ptr<Game::Round>& round)
{
    GetSceneObject().SetActive(true);
    // A missing round is shown as the result None, not skipped.
    SetResult(round ? round->Result : Game::GameFinish::None);
}

void UIRoundResult::OnRoundFinished(const std::shared_ptr<Game::Round>& /*round*/)
{
    GetSceneObject().SetActive(false);
}

void UIRoundResult::OnMatchEnded()
{
    // A match can end before the round's finish event, for example through the pause menu's exit,
    // and the banner must not stay up over the menu.
    GetSceneObject().SetActive(false);
}

} // namespace UI
