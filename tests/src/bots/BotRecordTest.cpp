// What a bot tells the match figures: each enemy it first sees (or turns on without seeing),
// and the spells it spends stuck.
#include "BotAgentScene.h"

#include "src/bots/BotRecord.h"
#include "src/core/Delegate.h"
#include "src/core/EventHandler.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace BotTest {
namespace {

using Controller::Bots::BotEvents;
using Controller::Bots::BotRecord;
using Controller::Bots::SightEvents;
using Corekit::Delegate;
using Corekit::EventHandler;

using BotFigures = BotAgentScene;

// One event when the scan first queues an enemy, none while it stays queued or when it falls
// due; one when the bot takes a target it never saw (as when it turns on whoever shot it).
TEST_F(BotFigures, AnEnemyIsReportedSeenOncePerSighting)
{
    std::vector<std::pair<RoundCharacter*, RoundCharacter*>> sightings;
    std::function<void(RoundCharacter*, RoundCharacter*)> onSighted = [&](RoundCharacter* seer, RoundCharacter* seen) {
        sightings.emplace_back(seer, seen);
    };
    EventHandler::Subscribe(SightEvents::OnEnemySighted, Delegate<RoundCharacter*, RoundCharacter*>::FromCallable(onSighted));

    bot.agent->m_ViewZones = {Zone(90, 30, 0.5f)};
    blue[0].Place({0, 0, 8}, 180);
    StandBot();
    Wait(0.3f);
    ASSERT_EQ(sightings.size(), 1u);
    EXPECT_EQ(sightings[0], std::make_pair(bot.round, blue[0].round));
    Wait(0.3f);
    EXPECT_EQ(bot.agent->Target(), blue[0].round);
    EXPECT_EQ(sightings.size(), 1u) << "falling due is no new sighting";

    bot.agent->SetTarget(blue[1].round);   // blue[1] stands far behind: never seen
    bot.agent->SetTarget(blue[1].round);
    ASSERT_EQ(sightings.size(), 2u);
    EXPECT_EQ(sightings[1], std::make_pair(bot.round, blue[1].round));
    EventHandler::Unsubscribe(SightEvents::OnEnemySighted, Delegate<RoundCharacter*, RoundCharacter*>::FromCallable(onSighted));
}

// A bot whose behaviour wants to go 20 m ahead, held (or creeping) at the origin for 8 s.
TEST_F(BotFigures, ABotHeldWithinTwentyCentimetresForFiveSecondsIsStuckOncePerSpell)
{
    using Controller::Character::BaseCharacter;
    BotRecord& record = *bot.Object().GetOrAddComponent<BotRecord>();
    std::vector<std::pair<BaseCharacter*, Vec3>> reports;
    std::function<void(BaseCharacter*, Vec3)> onStuck = [&](BaseCharacter* who, Vec3 at) { reports.emplace_back(who, at); };
    EventHandler::Subscribe(BotEvents::OnBotStuck, Delegate<BaseCharacter*, Vec3>::FromCallable(onStuck));
    struct Case {
        const char* name;
        bool wantsToMove;
        float (*x)(float seconds);   // where along x the bot is held
        std::size_t reports;
    };
    for (const Case& c : {Case{"held still", true, [](float) { return 0.0f; }, 1},
                          Case{"back and forth over 0.15 m", true, [](float t) { return std::fmod(t * 0.1f, 0.15f); }, 1},
                          Case{"creeping 0.1 m/s", true, [](float t) { return t * 0.1f; }, 0},
                          Case{"without anywhere to go", false, [](float) { return 0.0f; }, 0}}) {
        SCOPED_TRACE(c.name);
        reports.clear();
        StandBot();
        if (c.wantsToMove) {
            bot.agent->SetAIType(bot.patrol);
            ASSERT_TRUE(bot.patrol->SetDestination({0, 0, 20}));
        }
        for (int frame = 0; frame < 400; ++frame) {   // 8 s
            bot.Place({c.x(float(frame) * LocomotionTest::Step), 0, 0});
            Frame();
            if (frame == 300) {
                EXPECT_EQ(record.WantsToMove(), c.wantsToMove);
            }
        }
        ASSERT_EQ(reports.size(), c.reports);
        if (!reports.empty()) {
            EXPECT_EQ(reports[0].first, bot.Object().GetComponent<BaseCharacter>());
            EXPECT_LT(std::abs(reports[0].second.x), 0.2f) << "where it was held";
            EXPECT_LT(std::abs(reports[0].second.z), 0.2f);
        }
        bot.agent->SetAIType(nullptr);
        Frame();   // the spell ends with the wish to move
    }
    EventHandler::Unsubscribe(BotEvents::OnBotStuck, Delegate<BaseCharacter*, Vec3>::FromCallable(onStuck));
}

} // namespace
} // namespace BotTest
