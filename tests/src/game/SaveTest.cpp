/*
 * Checks what coins, the chosen map, two play options, bought skins and each team's skin write to
 * the preference store and read back from it, along with the skin and game data lookups around
 * them. Tests go in through the game's classes and look at the raw keys, or the other way round,
 * so key names and stored numbers are pinned as well. The asset root, the cached game data and the
 * coin listeners outlast a single statement, so a test that changes one puts it back before it
 * ends.
 */
#include "GameTestSupport.h"

#include "src/core/StoredPrefs.h"
#include "src/game/GameData.h"
#include "src/game/SaveManager.h"
#include "src/game/SkinData.h"
#include "src/game/TeamData.h"

#include "engine/platform/PreferenceStore.h"

#include <fstream>

using namespace Game;

namespace {

class SaveTest : public GameTest::GameFixture {
protected:
    Engine::PreferenceStore& prefs = Engine::PreferenceStore::Instance();
    // Loaded while the fixture is constructed, where ASSERT cannot be used; tests that dereference
    // a team check it for null first.
    const TeamData* red = Engine::AssetStore::Main().Load<TeamData>("Teams/Red");
    const TeamData* blue = Engine::AssetStore::Main().Load<TeamData>("Teams/Blue");
};

} // namespace

TEST_F(SaveTest, AFreshInstallReadsTheDefaults)
{
    EXPECT_EQ(Coins::Value(), 1000);
    EXPECT_EQ(SaveManager::SavedMap(), 0);
    EXPECT_TRUE(SaveManager::IsAutoshootingSaved());   // the fixture's game data allows it
    EXPECT_TRUE(SaveManager::IsFirstPersonSaved());
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->SavedSkin(), "RedA");
    EXPECT_FALSE(prefs.HasKey("Coins"));   // reading writes nothing
}

TEST_F(SaveTest, ValuesPersistUnderTheirKeys)
{
    Coins::SetValue(1234);
    SaveManager::SetSavedMap(2);
    SaveManager::SetAutoshootingSaved(false);
    SaveManager::SetFirstPersonSaved(false);
    EXPECT_EQ(prefs.GetInt("Coins"), 1234);
    EXPECT_EQ(prefs.GetInt("SaveMap"), 2);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(prefs.GetInt("IsAutoshootingSaved", -1), 0);
    EXPECT_EQ(prefs.GetInt("IsFirstPerson", -1), 0);

    // Reopening the store reads them back from disk.
    prefs.Close();
    // Empties the values held in memory after the store was closed, so what is read after Open can
    // only have come from disk.
    prefs.DeleteAll();
    prefs.Open(m_prefsDir.Path());
    EXPECT_EQ(Coins::Value(), 1234);
    EXPECT_EQ(SaveManager::SavedMap(), 2);
    EXPECT_FALSE(SaveManager::IsAutoshootingSaved());
}

TEST_F(SaveTest, NegativeCoinsKeepTheBalanceAndStillNotify)
{
    std::vector<int> heard;
    auto listener = [&](int value) { heard.push_back(value); };
    Coins::OnValueChanged().Add(Engine::Delegate<int>::FromCallable(listener));
    Coins::SetValue(300);
    // The negative amount is refused, yet the event is raised with the unchanged balance, which is
    // why 300 is heard twice.
    Coins::SetValue(-5);
    EXPECT_EQ(Coins::Value(), 300);
    EXPECT_EQ(heard, (std::vector<int>{300, 300}));
    // The listener is a local of this test while the event is static, so it has to be removed
    // before the function returns.
    Coins::OnValueChanged().Remove(Engine::Delegate<int>::FromCallable(listener));
}

TEST_F(SaveTest, OnlyAStoredOneIsTrue)
{
    // The option is compared with 1 and not tested for being non-zero, so a stored 2 reads as off.
    prefs.SetInt("IsAutoshootingSaved", 2);
    EXPECT_FALSE(SaveManager::IsAutoshootingSaved());
    prefs.SetInt("IsAutoshootingSaved", 1);
    EXPECT_TRUE(SaveManager::IsAutoshootingSaved());
}

TEST_F(SaveTest, AutoshootingReadsOffWhenTheGameDataDoesNotAllowIt)
{
    struct Case {
        const char* name;
        const char* gameData;   // null: no "GameData" at all
    };
    const Case cases[] = {
        {"disabled", R"({"type": "GameData", "m_AutoShootingEnabled": false})"},
        {"missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case; in the "missing" case it stays empty, so there is no
        // asset to find.
        GameTest::TempDir root;
        if (c.gameData) {
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before the store reads it.
            std::ofstream(root.Path() + "/GameData.json") << c.gameData;
        }
        Engine::Log::ScopedCapture capture;   // the missing asset's error line
        Engine::AssetStore::SetMainRoot(root.Path());
        // Main keeps what it loaded, so without this reset it would still answer with the data
        // from the previous root.
        GameData::ResetCache();
        ASSERT_EQ(GameData::Main() != nullptr, c.gameData != nullptr);
        // The first pass leaves a 1 under this key, and the second has to begin without a stored
        // choice.
        prefs.DeleteKey("IsAutoshootingSaved");
        EXPECT_FALSE(SaveManager::IsAutoshootingSaved());
        SaveManager::SetAutoshootingSaved(true);   // the choice is still kept for when it is allowed
        EXPECT_FALSE(SaveManager::IsAutoshootingSaved());
        EXPECT_EQ(prefs.GetInt("IsAutoshootingSaved"), 1);
    }
    // The temporary roots are gone by now, so root and cache return to the fixture's data. The 1
    // stored in the last pass then takes effect again.
    Engine::AssetStore::SetMainRoot(GameTest::FixtureRoot);
    GameData::ResetCache();
    EXPECT_TRUE(SaveManager::IsAutoshootingSaved());
}

TEST_F(SaveTest, SkinsArePricedFreeOrBought)
{
    const SkinData* free = Engine::AssetStore::Main().Load<SkinData>("Skins/RedA");
    const SkinData* priced = Engine::AssetStore::Main().Load<SkinData>("Skins/BlueB");
    ASSERT_NE(free, nullptr);
    ASSERT_NE(priced, nullptr);
    EXPECT_TRUE(free->IsBuyed());
    // A free skin counts as bought without a stored key; a priced one needs the 1 that Buy writes
    // under its own name.
    EXPECT_FALSE(prefs.HasKey("IsBuyed_RedA"));
    EXPECT_FALSE(priced->IsBuyed());
    priced->Buy();
    EXPECT_TRUE(priced->IsBuyed());
    EXPECT_EQ(prefs.GetInt("IsBuyed_BlueB"), 1);
}

TEST_F(SaveTest, EachTeamKeepsItsOwnSavedSkinWithAFallback)
{
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    red->SetSavedSkin("RedC");
    blue->SetSavedSkin("BlueB");
    // The number at the end of the key differs per team, so the two choices do not overwrite each
    // other.
    EXPECT_EQ(prefs.GetString("SavedSkin_0"), "RedC");
    EXPECT_EQ(prefs.GetString("SavedSkin_1"), "BlueB");

    SkinManager* skins = SkinManager::Instance();
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(skins->GetPlayerSkinData(red)->Name(), "RedC");
    EXPECT_EQ(skins->GetPlayerSkinData(blue)->Name(), "BlueB");
    // A saved name that no longer exists falls back to the team's default.
    red->SetSavedSkin("Retired");
    EXPECT_EQ(skins->GetPlayerSkinData(red)->Name(), "RedA");

    ASSERT_NE(skins->GetTeamSkins(red), nullptr);
    EXPECT_EQ(skins->GetTeamSkins(red)->size(), 3u);
    EXPECT_EQ(skins->GetTeamSkins(blue)->size(), 2u);
    // The lookup is limited to the given team: RedA exists, but not among the blue skins.
    EXPECT_EQ(skins->GetSkinData(blue, "RedA"), nullptr);
    EXPECT_EQ(skins->GetTeamSkins(nullptr), nullptr);
    EXPECT_EQ(SkinManager::Instance(), skins);
}

TEST_F(SaveTest, GameDataFindsResultsAndLoadsWeaponsOnce)
{
    const GameData* data = GameData::Main();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetResultData(GameFinish::Win), nullptr);
    EXPECT_EQ(data->GetResultData(GameFinish::Win)->GameFinishText(), "Victory");
    EXPECT_EQ(data->GetResultData(GameFinish::Lose)->Color(), Engine::Color::White);   // the default
    // The fixture's data has no entry for a draw, and the lookup answers null rather than some
    // other result.
    EXPECT_EQ(data->GetResultData(GameFinish::Draw), nullptr);

    const auto& weapons = data->Weapons();
    ASSERT_EQ(weapons.size(), 2u);   // file-name order: Pistol, Rifle
    EXPECT_EQ(weapons[0]->Title(), "Pistol");
    // Compares addresses, not contents: the second call must hand back the same vector, so the
    // reference taken above stays usable.
    EXPECT_EQ(&data->Weapons(), &weapons);
    EXPECT_EQ(data->Weapons()[1], weapons[1]);
}
