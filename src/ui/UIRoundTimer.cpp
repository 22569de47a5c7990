#include "src/ui/UIRoundTimer.h"

#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/game/RoundMode.h"

namespace UI {

using Controller::Events;
using Controller::RoundEvents;
using Corekit::Bind;
using Corekit::EventHandler;

void UIRoundTimer::OnCreate()
{
    UITimer::OnCreate();
    Subscribe(true);
}

void UIRoundTimer::OnDestroy()
{
    Subscribe(false);
    UITimer::OnDestroy();
}

void UIRoundTimer::Subscribe(bool subscribe)
{
    const auto started = Bind<&UIRoundTimer::OnRoundStarted>(this);
    const auto ended = Bind<&UIRoundTimer::OnRoundEnded>(this);
    const auto finished = Bind<&UIRoundTimer::OnGameFinished>(this);
    const auto matchStarted = Bind<&UIRoundTimer::OnMatchStarted>(this);
    if (subscribe) {
        EventHandler::Subscribe(Events::OnMatchStarted, matchStarted);
        EventHandler::Subscribe(RoundEvents::OnRoundStarted, started);
        EventHandler::Subscribe(RoundEvents::OnRoundEnded, ended);
        EventHandler::Subscribe(Events::OnGameFinished, finished);
    } else {
        EventHandler::Unsubscribe(Events::OnMatchStarted, matchStarted);
        EventHandler::Unsubscribe(RoundEvents::OnRoundStarted, started);
        EventHandler::Unsubscribe(RoundEvents::OnRoundEnded, ended);
        EventHandler::Unsubscribe(Events::OnGameFinished, finished);
    }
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
