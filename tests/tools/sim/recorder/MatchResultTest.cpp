// The result record of a shipped match in which the player shoots every enemy (each brought in
// front of it, since bots stand idle): every kill with its weapon and teams, the shots counted
// from the clip, the rounds ended by elimination with their damage, and the deciding round; the
// time from a first sighting to the kill and the stuck bots, from the events the bots raise.
#include "app/MatchResult.h"
#include "app/StateSnapshot.h"

#include "src/game/SaveManager.h"
#include "src/game/GameAssetsMatch.h"   // tests/src/game

#include "engine/core/Time.h"
#include "src/bots/BotRecord.h"
#include "src/bots/RoundNpcAgent.h"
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

class MatchResultTest : public GameTest::GameAssetsMatch {
protected:
    MatchResultTest()
    {
        Game::SaveManager::SetAutoshootingSaved(false);   // only the test's own shots count
        EventHandler::Subscribe(Events::OnGameFinished, Delegate<GameFinish>::FromCallable(onFinished));
    }

    ShootableWeapon* Held() const
    {
        return dynamic_cast<ShootableWeapon*>(PlayerCharacter::Local()->ItemHandler()->HeldActionItem(0));
    }
    const TeamData* PlayerTeam() const { return PlayerCharacter::Local()->GetSceneObject().GetComponent<TeamMember>()->Team(); }
    std::vector<BaseCharacter*> Enemies() const
    {
        std::vector<BaseCharacter*> enemies;
        for (const TeamCharacters& t : TeamManager::Instance()->CharacterMap()) {
            for (const auto& ref : t.characters) {
                if (t.team != PlayerTeam() && ref) enemies.push_back(ref->Character());
            }
        }
        return enemies;
    }
    // Brings each enemy 4 m in front of the player and shoots until it is down; counts the pulls
    // that fired (a pull on an empty clip is no shot).
    void ShootEveryEnemy()
    {
        const std::vector<BaseCharacter*> enemies = Enemies();
        ASSERT_FALSE(enemies.empty());
        PlayerCharacter* player = PlayerCharacter::Local();
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            BaseCharacter* enemy = enemies[i];
            const Engine::Vec3 at = GameTest::PlaceInLineOfFire(*player, *enemy, 4.0f);
            StepFrames(2);
            ASSERT_TRUE(StepUntil(
                [&] {
                    ShootableWeapon* w = Held();
                    if (w && w->CanUse()) {
                        const int before = w->ClipRemaining();
                        w->Use();
                        shots += w->ClipRemaining() < before;
                    }
                    return !enemy->Health()->IsAlive();
                },
                1200));
            // Out of the line of fire, so that the next one stands where it stood.
            enemy->PlaceAt(at + Engine::Vec3(0, 0, 3.0f * static_cast<float>(i + 1)), Engine::Math::Identity);
        }
    }

    // Each enemy dies at once of the player's weapon: no line of fire to keep clear.
    void KillEveryEnemy()
    {
        for (BaseCharacter* enemy : Enemies()) {
            Kill(*enemy);
        }
    }
    void Kill(BaseCharacter& enemy) const
    {
        PlayerCharacter* player = PlayerCharacter::Local();
        enemy.Health()->ImmediateDeath(player->GetTransform().GetPosition(), Engine::Vec3(0, 0, 1), &player->GetSceneObject(), Held(),
                                       {});
    }
    static void Sighted(BaseCharacter& seer, BaseCharacter& seen)
    {
        EventHandler::Execute(Bots::SightEvents::OnEnemySighted, seer.GetSceneObject().GetComponent<RoundCharacter>(),
                              seen.GetSceneObject().GetComponent<RoundCharacter>());
    }

    bool finished = false;
    int shots = 0;
    std::function<void(GameFinish)> onFinished = [this](GameFinish) { finished = true; };
};

TEST_F(MatchResultTest, RecordsTheKillsShotsAndDamageOfARoundWonByElimination)
{
    App::MatchResultRecorder recorder(77, nullptr);
    LoadBaseScene();
    ASSERT_TRUE(StepUntil([&] { return round != nullptr; }, 1200)) << "the weapon selection starts the first round";
    ASSERT_NE(Held(), nullptr);
    const std::string weapon = Held()->Model()->Id();
    const int rays = Held()->ShootableModel()->FireCount();
    const TeamData* mine = PlayerTeam();
    const std::vector<BaseCharacter*> enemies = Enemies();
    ShootEveryEnemy();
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
        EXPECT_EQ(kill["killer"]["actorId"], PlayerCharacter::Local()->ActorId());
        EXPECT_EQ(kill["killer"]["teamId"], mine->Id());
        EXPECT_NE(kill["victim"]["teamId"], mine->Id());
        EXPECT_FALSE(kill["friendly"].get<bool>());
        EXPECT_EQ(kill["victim"]["position"].size(), 3u);
    }
    const json& w = match["weapons"][weapon];
    EXPECT_EQ(w["kills"], enemies.size());
    EXPECT_EQ(w["shots"], shots);
    EXPECT_EQ(w["rays"], shots * rays);
    EXPECT_GE(w["shotsHit"].get<int>(), 1);
    EXPECT_LE(w["shotsHit"].get<int>(), shots);
    EXPECT_GE(w["hits"].get<int>(), std::max(w["shotsHit"].get<int>(), static_cast<int>(enemies.size())));
    // Every enemy's health was taken in the first round, all of it by the player.
    const int health = enemies[0]->Health()->MaxHealth();
    EXPECT_GE(first["damage"].get<int>(), health * static_cast<int>(enemies.size()));
    EXPECT_EQ(match["damage"], first["damage"]);
    EXPECT_EQ(w["damage"], first["damage"]);
    EXPECT_EQ(match["friendlyFireDamage"], 0);
    EXPECT_EQ(match["firstSightToKill"], json::array());
    EXPECT_EQ(match["stuck"], json::array());
}

// Every round won the same way, a second after it starts: the deciding one, which raises no
// "OnRoundEnded", is closed at the decision with its elimination's time, and the match goes to
// the player's team.
TEST_F(MatchResultTest, RecordsAWholeMatchDecidedByEliminations)
{
    App::MatchResultRecorder recorder(5, nullptr);
    LoadBaseScene();
    int played = 0;
    while (!finished && played < 20) {
        const int next = played + 1;
        ASSERT_TRUE(StepUntil([&] { return finished || (round && round->Index == next); }, 3000)) << "round " << next;
        if (finished) break;
        StepFrames(60);
        KillEveryEnemy();
        played = next;
    }
    ASSERT_TRUE(finished);
    StepFrames(2);

    const json match = recorder.Result()["matches"][0];
    EXPECT_TRUE(match["decided"].get<bool>());
    EXPECT_EQ(match["outcome"], "Win");
    EXPECT_EQ(match["winnerTeamId"], PlayerTeam()->Id());
    ASSERT_EQ(match["rounds"].size(), static_cast<std::size_t>(played));
    for (const json& r : match["rounds"]) {
        SCOPED_TRACE(r.dump());
        EXPECT_EQ(r["end"], "elimination");
        EXPECT_EQ(r["winnerTeamIds"], json({PlayerTeam()->Id()}));
        EXPECT_NEAR(r["length"].get<double>(), 1.0, 2 * GameTest::Frame);
    }
    EXPECT_EQ(match["kills"].size(), played * Enemies().size());
    std::size_t weaponKills = 0;
    for (const auto& [name, w] : match["weapons"].items()) {
        weaponKills += w["kills"].get<std::size_t>();
    }
    EXPECT_EQ(weaponKills, match["kills"].size()) << "every kill by the weapon the player held in its round";
    EXPECT_EQ(match["kills"].back()["round"], played) << "the last kill belongs to the deciding round";
    for (const json& team : match["teams"]) {
        EXPECT_EQ(team["score"], team["teamId"] == PlayerTeam()->Id() ? played : 0);
    }
}

// Only a kill the killer saw coming gets its time from the first sighting of this life of both;
// a later sighting does not move it, and a sighting of the killer by its victim is no sighting
// of the victim.
TEST_F(MatchResultTest, RecordsTheTimeFromFirstSightToKillAndTheStuckBots)
{
    App::MatchResultRecorder recorder(9, nullptr);
    LoadBaseScene();
    ASSERT_TRUE(StepUntil([&] { return round != nullptr; }, 1200));
    const std::vector<BaseCharacter*> enemies = Enemies();
    ASSERT_GE(enemies.size(), 4u);
    BaseCharacter& player = *PlayerCharacter::Local();
    Sighted(player, *enemies[0]);
    Sighted(*enemies[2], player);
    StepFrames(60);
    Sighted(player, *enemies[0]);
    Sighted(player, *enemies[3]);
    StepFrames(60);
    Kill(*enemies[0]);   // seen 2 s ago
    Kill(*enemies[1]);   // never seen
    Kill(*enemies[2]);   // it saw the player, not the other way
    StepFrames(30);
    EventHandler::Execute(Bots::BotEvents::OnBotStuck, enemies[3], Engine::Vec3(1.5f, 0.0f, -2.0f));
    Kill(*enemies[3]);   // seen 1.5 s ago

    const json match = recorder.Result()["matches"][0];
    const json& sights = match["firstSightToKill"];
    ASSERT_EQ(sights.size(), 2u) << sights;
    struct Expected {
        const BaseCharacter* victim;
        double seconds;
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const Expected e = i == 0 ? Expected{enemies[0], 2.0} : Expected{enemies[3], 1.5};
        EXPECT_EQ(sights[i]["killer"], player.ActorId());
        EXPECT_EQ(sights[i]["victim"], e.victim->ActorId());
        EXPECT_NEAR(sights[i]["seconds"].get<double>(), e.seconds, GameTest::Frame);
    }
    ASSERT_EQ(match["stuck"].size(), 1u);
    const json& stuck = match["stuck"][0];
    EXPECT_EQ(stuck["actorId"], enemies[3]->ActorId());
    EXPECT_EQ(stuck["position"], json({1.5, 0.0, -2.0}));
    // No frame has passed since: the match is as long as the time it was found stuck at.
    EXPECT_NEAR(stuck["time"].get<double>(), match["length"].get<double>(), 1e-9);
}

} // namespace
