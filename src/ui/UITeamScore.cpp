/*
 * Shows a team's score by asking the current match's round mode for it at each event, keeping no
 * copy of its own. OnCreate sets the colour and subscribes, but the number is first written when
 * an event arrives.
 */
#include "src/ui/UITeamScore.h"

#include "src/character/EventNames.h"
#include "src/game/GameManager.h"
#include "src/game/RoundMode.h"

#include <string>

namespace UI {

using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;

void UITeamScore::OnCreate()
{
    if (m_ScoreText && Team()) {
        m_ScoreText->SetColor(Team()->TeamColor());
    }
    Subscribe();
}

void UITeamScore::OnDestroy()
{
    m_subscriptions.Clear();
}

void UITeamScore::Subscribe()
{
    m_subscriptions.Add(Events::OnMatchStarted, Bind<&UITeamScore::OnMatchStarted>(this));
    m_subscriptions.Add(RoundEvents::OnRoundStarted, Bind<&UITeamScore::OnRoundStarted>(this));
    m_subscriptions.Add(RoundEvents::OnRoundEnded, Bind<&UITeamScore::OnRoundEnded>(this));
    m_subscriptions.Add(Events::OnGameFinished, Bind<&UITeamScore::OnGameFinished>(this));
}

void UITeamScore::Refresh()
{
    const Game::TeamData* team = Team();
    // Stays -1 when there is no match or TryGetMode finds no round mode in it.
    int score = -1;
    const Game::GameManager* manager = Game::GameManager::Instance();
    const Game::GameMatch* match = manager ? manager->CurrentMatch() : nullptr;
    Game::RoundMode* mode = nullptr;
    if (match && match->TryGetMode(mode)) {
        score = mode->GetScore(team);
    }
    if (m_ScoreText) {
        m_ScoreText->SetText(std::to_string(score));
        // Repeated here because a team that could not be resolved in OnCreate may be known by now.
        if (team) m_ScoreText->SetColor(team->TeamColor());
    }
}

} // namespace UI
