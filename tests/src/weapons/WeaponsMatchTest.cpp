// The shipped match with weapons in hand: the player, armed by the weapon selection, shoots
// every enemy in turn (each brought in front of it, since bots stand idle) and the round ends
// by elimination long before its time runs out.
#include "../game/GameAssetsMatch.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/input/ILookSource.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"
#include "src/game/GameManager.h"
#include "src/game/RoundMode.h"
#include "src/game/RoundCharacter.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ShootableWeapon.h"
#include "src/weapons/ShootableWeaponModel.h"

#include "engine/core/Time.h"


#include <memory>
#include <vector>

using namespace Game;
using namespace Controller;
using Controller::Character::BaseCharacter;
using Controller::Character::PlayerCharacter;
using Controller::Items::Weapons::ShootableWeapon;
using Corekit::Delegate;
using Corekit::EventHandler;

namespace {

// This test is about the player's shots: the bots stand still and hold their fire.
class WeaponsMatchTest : public GameTest::GameAssetsMatch {};

} // namespace

TEST_F(WeaponsMatchTest, ShootingEveryEnemyEndsTheRoundByElimination)
{
    LoadBaseScene();
    ASSERT_TRUE(StepUntil([&] { return round != nullptr; }, 1200)) << "the weapon selection starts the first round";
    PlayerCharacter* player = PlayerCharacter::Local();
    ASSERT_NE(player, nullptr);
    const auto held = [&] { return dynamic_cast<ShootableWeapon*>(player->ItemHandler()->HeldActionItem(0)); };
    ASSERT_NE(held(), nullptr) << "the selection put a firearm in the player's hands";

    const TeamData* mine = player->GetSceneObject().GetComponent<TeamMember>()->Team();
    std::vector<BaseCharacter*> enemies;
    for (const TeamCharacters& t : TeamManager::Instance()->CharacterMap()) {
        if (t.team != mine) {
            for (const auto& ref : *TeamManager::Instance()->GetTeamCharacters(t.team)) {
                enemies.push_back(ref->Character());
            }
        }
    }
    ASSERT_FALSE(enemies.empty());
    const double started = Engine::Time::Now();
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        BaseCharacter* enemy = enemies[i];
        SCOPED_TRACE(enemy->Nickname());
        const Engine::Vec3 at = GameTest::PlaceInLineOfFire(*player, *enemy, 4.0f);
        StepFrames(2);
        ASSERT_TRUE(StepUntil(
            [&] {
                ShootableWeapon* weapon = held();
                if (weapon && weapon->CanUse()) {
                    weapon->Use();
                }
                return !enemy->Health()->IsAlive();
            },
            1200));
        // Clear the body out of the line of fire, so that the next one stands where it stood.
        enemy->PlaceAt(at + Engine::Vec3(0, 0, 3.0f * static_cast<float>(i + 1)), Engine::Math::Identity);
    }
    EXPECT_EQ(round->Result, GameFinish::Win);
    EXPECT_LT(Engine::Time::Now() - started, round->Time) << "ended by elimination, not by time-out";
    EXPECT_TRUE(player->Health()->IsAlive());
}
