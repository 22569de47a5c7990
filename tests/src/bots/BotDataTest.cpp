/*
 * Checks the data behind the bots: the saved skill level, the skill profiles in the asset folder
 * and the pool of nicknames. The level in force is the override if one is set, and otherwise the
 * preference, which is checked when written and again when read.
 */
#include "../game/GameTestSupport.h"

#include "src/bots/BotSkill.h"
#include "src/game/GameData.h"
#include "src/game/SaveManager.h"

#include "engine/data/AssetStore.h"
#include "engine/platform/PreferenceStore.h"

#include <set>
#include <string>

namespace {

using Controller::Bots::BotSkillProfile;

class BotData : public GameTest::GameFixture {};

TEST_F(BotData, TheSkillPreferenceIsNormalUntilAValidLevelIsSet)
{
    EXPECT_EQ(Game::SaveManager::BotSkill(), 1);
    Game::SaveManager::SetBotSkill(2);
    EXPECT_EQ(Game::SaveManager::BotSkill(), 2);
    Game::SaveManager::SetBotSkill(7);   // refused: the saved level stays
    EXPECT_EQ(Game::SaveManager::BotSkill(), 2);
    // Writing straight to the store goes round the check in SetBotSkill, so the reader has to
    // catch the range itself: -4 reads as 1.
    Engine::PreferenceStore::Instance().SetInt(Game::SaveManager::BotSkillKey, -4);   // a damaged store
    EXPECT_EQ(Game::SaveManager::BotSkill(), 1);

    // A start-up override wins over the preference for the run and leaves it alone.
    BotSkillProfile::SetOverride(BotSkillProfile::Easy);
    EXPECT_EQ(BotSkillProfile::CurrentLevel(), BotSkillProfile::Easy);
    // With the override cleared the preference decides again, and the stored -4 still reads as 1.
    BotSkillProfile::SetOverride(std::nullopt);
    EXPECT_EQ(BotSkillProfile::CurrentLevel(), 1);
}

TEST_F(BotData, TheAuthoredSkillsLoadAndNoneReactsFasterThanAPerson)
{
    Engine::AssetStore store(FIVEFOLD_ASSETS_DIR);
    // Indexed by skill level, so the levels must stay within 0 to 2. Starting at zero lets the
    // first zone's time win the max.
    float slowest[3] = {};
    for (int level : {BotSkillProfile::Easy, BotSkillProfile::Normal, BotSkillProfile::Hard}) {
        SCOPED_TRACE(level);
        const auto* profile = store.Load<BotSkillProfile>(BotSkillProfile::AssetPathOf(level));
        ASSERT_NE(profile, nullptr);
        ASSERT_GE(profile->m_ViewZones.size(), 2u);
        for (const auto& zone : profile->m_ViewZones) {
            EXPECT_GE(zone.ReactionTime(), BotSkillProfile::MinReactionTime);
            slowest[level] = std::max(slowest[level], zone.ReactionTime());
        }
    }
    EXPECT_GT(slowest[0], slowest[1]) << "Easy reacts slower than Normal";
    EXPECT_GT(slowest[1], slowest[2]) << "Normal reacts slower than Hard";
}

TEST_F(BotData, NicknamesComeFromTheListOfThirtySeven)
{
    std::set<std::string> seen;
    // If the 37 names are equally likely, a given one is missed by all 3000 draws with a chance of
    // about 2 in 10^36, so the exact count below is stable.
    for (int i = 0; i < 3000; ++i) {
        seen.insert(Game::GameData::GetRandomNickname());
    }
    EXPECT_EQ(seen.size(), 37u);   // every entry, and no other
    for (const char* name : {"Awesome2005", "How are you?", "lol", "FlamingPenguin", "ShadowHawk", "ElectricJester",
                             "ThunderBolt", "MidnightWolf", "MysticSphinx", "ScarletNinja"}) {
        EXPECT_EQ(seen.count(name), 1u) << name;
    }
}

} // namespace
