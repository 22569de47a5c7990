#pragma once
// GameAssetsMatch: a match on the game's own assets (the Base scene) whose bots stand still, for
// the tests that bring a character in front of another and shoot. Keeps the round in play.
//
//   class MyTest : public GameTest::GameAssetsMatch {};
//   LoadBaseScene(); StepUntil([&] { return round != nullptr; }, 1200);
#include "GameTestSupport.h"

#include "src/bots/RoundNpcAgent.h"
#include "src/character/EventNames.h"
#include "src/core/Delegate.h"
#include "src/core/EventHandler.h"
#include "src/game/RoundMode.h"

#include <functional>
#include <memory>

namespace GameTest {

class GameAssetsMatch : public GameFixture {
protected:
    GameAssetsMatch()
    {
        Engine::AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
        Controller::Bots::RoundNpcAgent::SetAllIdle(true);   // targets that stand still
        Corekit::EventHandler::Subscribe(Controller::RoundEvents::OnRoundStarted,
                                         Corekit::Delegate<std::shared_ptr<Game::Round>>::FromCallable(m_onStarted));
    }
    ~GameAssetsMatch() override
    {
        Controller::Bots::RoundNpcAgent::SetAllIdle(false);
        Corekit::EventHandler::Clear();
        Engine::AssetStore::SetMainRoot(FixtureRoot);
    }

    std::shared_ptr<Game::Round> round;   // the round in play, once one started

private:
    std::function<void(const std::shared_ptr<Game::Round>&)> m_onStarted = [this](const std::shared_ptr<Game::Round>& r) {
        round = r;
    };
};

} // namespace GameTest
