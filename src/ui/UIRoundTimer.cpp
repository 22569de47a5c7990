#include "src/ui/UIRoundTimer.h"

#include "src/character/EventNames.h"
#include "src/game/RoundMode.h"

namespace UI {

using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;

void UIRoundTimer::OnCreate()
{
    UITimer::OnCreate();
    Subscribe();
}

void UIRoundTimer::OnDestroy()
{
    m_subscriptions.Clear();
    UITimer::OnDestroy();
}

void UIRoundTimer::Subscribe()
{
    m_subscriptions.Add(Events::OnMatchStarted, Bind<&UIRoundTimer::OnMatchStarted>(this));
    m_subscriptions.Add(RoundEvents::OnRoundStarted, Bind<&UIRoundTimer::OnRoundStarted>(this));
    m_subscriptions.Add(RoundEvents::OnRoundEnded, Bind<&UIRoundTimer::OnRoundEnded>(this));
    m_subscriptions.Add(Events::OnGameFinished, Bind<&UIRoundTimer::OnGameFinished>(this));
}

void UIRoundTimer::OnRoundStarted(const std::shared_ptr<Game::Round>& round)
{
    m_currentRound = round;
    if (round) {
        StartTimer(round->Time);
    }
}

void UIRoundTimer::OnRoundEnded(const std::shared_ptr<Game::Round>& round)
{
    StopTimer();
    // The pause belongs to the round this clock counted; a clock that saw no start takes the
    // ended round instead of failing.
    if (!m_currentRound) {
        m_currentRound = round;
    }
    if (m_currentRound) {
        StartTimer(m_currentRound->AfterRoundTime);
    }
}

void UIRoundTimer::OnGameFinished(Game::GameFinish /*result*/)
{
    StopTimer();
    SetValue(0);
}

void UIRoundTimer::OnMatchStarted()
{
    StopTimer();
    SetValue(0);
}

void UIRoundTimer::OnTimerEnded()
{
    UITimer::OnTimerEnded();
    // A copy: the listeners (the round mode) may start the next round and so replace it.
    if (const std::shared_ptr<Game::Round> round = m_currentRound) {
        round->OnTimeEnded.Invoke();
    }
}

} // namespace UI
