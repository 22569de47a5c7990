#include "src/ui/UITeamScore.h"

#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/game/GameManager.h"
#include "src/game/RoundMode.h"

#include <string>

namespace UI {

using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;
using Corekit::EventHandler;

void UITeamScore::OnCreate()
{
    if (m_ScoreText && m_Team) {
        m_ScoreText->SetColor(m_Team->TeamColor());
    }
    Subscribe(true);
}

void UITeamScore::OnDestroy()
{
    Subscribe(false);
}

void UITeamScore::Subscribe(bool subscribe)
{
    const auto matchStarted = Bind<&UITeamScore::OnMatchStarted>(this);
    const auto roundStarted = Bind<&UITeamScore::OnRoundStarted>(this);
    const auto roundEnded = Bind<&UITeamScore::OnRoundEnded>(this);
    const auto finished = Bind<&UITeamScore::OnGameFinished>(this);
    if (subscribe) {
        EventHandler::Subscribe(Events::OnMatchStarted, matchStarted);
        EventHandler::Subscribe(RoundEvents::OnRoundStarted, roundStarted);
        EventHandler::Subscribe(RoundEvents::OnRoundEnded, roundEnded);
        EventHandler::Subscribe(Events::OnGameFinished, finished);
    } else {
        EventHandler::Unsubscribe(Events::OnMatchStarted, matchStarted);
        EventHandler::Unsubscribe(RoundEvents::OnRoundStarted, roundStarted);
        EventHandler::Unsubscribe(RoundEvents::OnRoundEnded, roundEnded);
        EventHandler::Unsubscribe(Events::OnGameFinished, finished);
    }
}

void UITeamScore::Refresh()
{
    int score = -1;
    const Game::GameManager* manager = Game::GameManager::Instance();
    const Game::GameMatch* match = manager ? manager->CurrentMatch() : nullptr;
    Game::RoundMode* mode = nullptr;
    if (match && match->TryGetMode(mode)) {
        score = mode->GetScore(m_Team.Get());
    }
    if (m_ScoreText) {
        m_ScoreText->SetText(std::to_string(score));
    }
}

} // namespace UI
