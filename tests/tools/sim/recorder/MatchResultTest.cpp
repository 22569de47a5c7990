// The result record of a shipped match in which the player shoots every enemy (each brought in
// front of it, since bots stand idle): every kill with its weapon and teams, the shots counted
// from the clip, the round ended by elimination, and the damage of the round.
#include "app/MatchResult.h"
#include "app/StateSnapshot.h"

#include "src/game/GameTestSupport.h"   // tests/src/game

#include "engine/core/Time.h"
#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/input/ILookSource.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"
#include "src/game/RoundMode.h"
#include "src/game/RoundCharacter.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"
#include "src/items/ItemModel.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ShootableWeapon.h"
#include "src/weapons/ShootableWeaponModel.h"

#include <memory>
#include <vector>

namespace {

using namespace Game;
using namespace Controller;
using Controller::Character::BaseCharacter;
using Controller::Character::PlayerCharacter;
using Controller::Items::Weapons::ShootableWeapon;
using Corekit::Delegate;
using Corekit::EventHandler;
using nlohmann::json;

class MatchResultTest : public GameTest::GameFixture {
protected:
    MatchResultTest()
    {
        Engine::AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
        EventHandler::Subscribe(RoundEvents::OnRoundStarted, Delegate<std::shared_ptr<Round>>::FromCallable(onStarted));
    }
    ~MatchResultTest() override
    {
        EventHandler::Clear();
        Engine::AssetStore::SetMainRoot(GameTest::FixtureRoot);
    }
    std::shared_ptr<Round> round;
    std::function<void(const std::shared_ptr<Round>&)> onStarted = [this](const std::shared_ptr<Round>& r) { round = r; };
};

TEST_F(MatchResultTest, RecordsTheKillsShotsAndDamageOfARoundWonByElimination)
{
    App::MatchResultRecorder recorder(77, nullptr);
    LoadBaseScene();
    ASSERT_TRUE(StepUntil([&] { return round != nullptr; }, 1200)) << "the weapon selection starts the first round";
    PlayerCharacter* player = PlayerCharacter::Local();
    ASSERT_NE(player, nullptr);
    const auto held = [&] { return dynamic_cast<ShootableWeapon*>(player->ItemHandler()->HeldActionItem(0)); };
    ASSERT_NE(held(), nullptr);
    const std::string weapon = held()->Model()->Id();
    const int rays = held()->ShootableModel()->FireCount();

    const TeamData* mine = player->GetSceneObject().GetComponent<TeamMember>()->Team();
    std::vector<BaseCharacter*> enemies;
    for (const TeamCharacters& t : TeamManager::Instance()->CharacterMap()) {
        for (const auto& ref : t.characters) {
            if (t.team != mine && ref) enemies.push_back(ref->Character());
        }
    }
    ASSERT_FALSE(enemies.empty());
    int shots = 0;
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        BaseCharacter* enemy = enemies[i];
        const Character::ILookSource* look = player->Locomotion()->LookSource();
        Engine::Vec3 ahead = look->GetLookDirection();
        ahead.y = 0.0f;
        Engine::Vec3 at = look->GetLookPosition() + Engine::Math::Normalized(ahead) * 4.0f;
        at.y = player->GetTransform().GetPosition().y;
        enemy->PlaceAt(at, Engine::Math::Identity);
        StepFrames(2);
        ASSERT_TRUE(StepUntil(
            [&] {
                ShootableWeapon* w = held();
                if (w && w->CanUse()) {
                    const int before = w->ClipRemaining();
                    w->Use();
                    shots += w->ClipRemaining() < before;   // a pull on an empty clip is no shot
                }
                return !enemy->Health()->IsAlive();
            },
            1200));
        enemy->PlaceAt(at + Engine::Vec3(0, 0, 3.0f * static_cast<float>(i + 1)), Engine::Math::Identity);
    }
    StepFrames(2);

    const json result = recorder.Result();
    EXPECT_EQ(result["seed"], 77);
    ASSERT_EQ(result["matches"].size(), 1u);
    const json& match = result["matches"][0];
    EXPECT_FALSE(match["decided"].get<bool>());
    ASSERT_GE(match["rounds"].size(), 1u);
    const json& first = match["rounds"][0];
    EXPECT_EQ(first["end"], "elimination");
    EXPECT_EQ(first["winnerTeamIds"], json({mine->Id()}));
    EXPECT_LT(first["length"].get<double>(), round->Time);

    ASSERT_EQ(match["kills"].size(), enemies.size());
    for (const json& kill : match["kills"]) {
        EXPECT_EQ(kill["weapon"], weapon);
        EXPECT_EQ(kill["round"], 1);
        EXPECT_EQ(kill["killer"]["actorId"], player->ActorId());
        EXPECT_EQ(kill["killer"]["teamId"], mine->Id());
        EXPECT_NE(kill["victim"]["teamId"], mine->Id());
        EXPECT_FALSE(kill["friendly"].get<bool>());
        EXPECT_EQ(kill["victim"]["position"].size(), 3u);
    }
    const json& w = match["weapons"][weapon];
    EXPECT_EQ(w["kills"], enemies.size());
    EXPECT_EQ(w["shots"], shots);
    EXPECT_EQ(w["rays"], shots * rays);
    EXPECT_GE(w["hits"].get<int>(), static_cast<int>(enemies.size()));
    // Every enemy's health was taken in the first round, all of it by the player.
    const int health = enemies[0]->Health()->MaxHealth();
    EXPECT_GE(first["damage"].get<int>(), health * static_cast<int>(enemies.size()));
    EXPECT_EQ(match["damage"], first["damage"]);
    EXPECT_EQ(w["damage"], first["damage"]);
    EXPECT_EQ(match["friendlyFireDamage"], 0);
    EXPECT_EQ(match["firstSightToKill"], json::array());
    EXPECT_EQ(match["stuck"], json::array());
}

} // namespace
