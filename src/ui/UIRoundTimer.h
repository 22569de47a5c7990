#pragma once
// UIRoundTimer: the round clock of the match screen. It counts each round's fighting time and
// then the pause after the round, and when a count ends it invokes the round's OnTimeEnded:
// that is how the round mode learns that the round (or the pause) is over.
//
//   "OnRoundStarted"(round)   remember the round, count its Time
//   "OnRoundEnded"(round)     count the remembered round's AfterRoundTime
//   "OnMatchStarted", "OnGameFinished"   stop, show 0
//
// Author it with changeStep -1 and endValue 0: the class defaults (+1, 0) never end a round.
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"
#include "src/ui/UITimer.h"

#include <memory>

namespace Game {
struct Round;
}

namespace UI {

class UIRoundTimer : public UITimer {
public:
    const std::shared_ptr<Game::Round>& CurrentRound() const { return m_currentRound; }

    void OnRoundStarted(const std::shared_ptr<Game::Round>& round);
    void OnRoundEnded(const std::shared_ptr<Game::Round>& round);
    void OnGameFinished(Game::GameFinish result);
    void OnMatchStarted();

    void OnCreate() override;
    void OnDestroy() override;

protected:
    void OnTimerEnded() override;

private:
    void Subscribe();

    std::shared_ptr<Game::Round> m_currentRound;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace UI
