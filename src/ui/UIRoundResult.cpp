#include "src/ui/UIRoundResult.h"

#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/game/RoundMode.h"
#include "src/ui/ResultPresentation.h"
#include "src/ui/UiHelpers.h"

#include "engine/core/SceneObject.h"

namespace UI {

using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;
using Corekit::EventHandler;

void UIRoundResult::OnCreate()
{
    CenterInParent(*this);
    GetSceneObject().SetActive(false);
    Subscribe(true);
}

void UIRoundResult::OnDestroy()
{
    Subscribe(false);
}

void UIRoundResult::Subscribe(bool subscribe)
{
    const auto ended = Bind<&UIRoundResult::OnRoundEnded>(this);
    const auto finished = Bind<&UIRoundResult::OnRoundFinished>(this);
    const auto matchEnded = Bind<&UIRoundResult::OnMatchEnded>(this);
    if (subscribe) {
        EventHandler::Subscribe(RoundEvents::OnRoundEnded, ended);
        EventHandler::Subscribe(RoundEvents::OnRoundFinished, finished);
        EventHandler::Subscribe(Events::OnMatchEnded, matchEnded);
    } else {
        EventHandler::Unsubscribe(RoundEvents::OnRoundEnded, ended);
        EventHandler::Unsubscribe(RoundEvents::OnRoundFinished, finished);
        EventHandler::Unsubscribe(Events::OnMatchEnded, matchEnded);
    }
}

void UIRoundResult::SetResult(Game::GameFinish result)
{
    ShowResult(result, ResultText::Round, m_ResultText.Get(), m_ColorImage.Get());
}

void UIRoundResult::OnRoundEnded(const std::shared_ptr<Game::Round>& round)
{
    GetSceneObject().SetActive(true);
    SetResult(round ? round->Result : Game::GameFinish::None);
}

void UIRoundResult::OnRoundFinished(const std::shared_ptr<Game::Round>& /*round*/)
{
    GetSceneObject().SetActive(false);
}

void UIRoundResult::OnMatchEnded()
{
    GetSceneObject().SetActive(false);
}

} // namespace UI
