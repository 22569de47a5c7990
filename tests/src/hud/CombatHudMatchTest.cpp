// The combat HUD of the shipped base scene in a real match: the crosshair picks out living
// enemies only, auto-shooting fires at them only while it is saved on, and the health and item
// slot follow the player's fight.
#include "../game/GameAssetsMatch.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/input/ILookSource.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"
#include "src/game/RoundMode.h"
#include "src/game/SaveManager.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"
#include "src/hud/CrosshairsMonitor.h"
#include "src/hud/DamageIndicator.h"
#include "src/hud/HealthMonitor.h"
#include "src/hud/ItemSlotMonitor.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ItemAbilities.h"
#include "src/weapons/ShootableWeapon.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Game;
using namespace Controller;
using Controller::Character::BaseCharacter;
using Controller::Character::PlayerCharacter;
using Controller::Items::Weapons::ShootableWeapon;
using Corekit::Delegate;
using Corekit::EventHandler;

namespace {

// StartRound fills the pointers and lines everyone else up behind the player. The tests then bring
// one character at a time into view with PutInSight, so what the crosshair reports can be traced
// to that character. Both placing helpers work relative to the player's current pose and need
// StartRound to have run.
class CombatHudMatchTest : public GameTest::GameAssetsMatch {
protected:

    // The first round under way, the player armed, one living enemy and one teammate at hand.
    void StartRound()
    {
        LoadBaseScene();
        ASSERT_TRUE(StepUntil([&] { return round != nullptr; }, 1200)) << "the weapon selection starts the first round";
        player = PlayerCharacter::Local();
        ASSERT_NE(player, nullptr);
        crosshair = world.FindFirstObjectOfType<Hud::CrosshairsMonitor>();
        ASSERT_NE(crosshair, nullptr) << "the base scene's match screen carries the combat HUD";
        const TeamData* mine = player->GetComponent<TeamMember>()->Team();
        for (const TeamCharacters& t : TeamManager::Instance()->CharacterMap()) {
            // Each pass overwrites the pointer for its side, so enemy and teammate end up as the
            // last character met in the other teams and in the player's own.
            for (const auto& ref : *TeamManager::Instance()->GetTeamCharacters(t.team)) {
                BaseCharacter* c = ref->Character();
                if (c == player) {
                    continue;
                }
                (t.team == mine ? teammate : enemy) = c;
                others.push_back(c);
            }
        }
        // Done once the list is complete, because PutAway takes a character's place from its index
        // in others; one not found there would get the slot past the end.
        for (BaseCharacter* c : others) {
            PutAway(*c);
        }
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(teammate, nullptr);
    }

    // Null both when slot 0 is empty and when the item in it is not a shootable weapon, so callers
    // assert it before use.
    ShootableWeapon* Held() const { return dynamic_cast<ShootableWeapon*>(player->ItemHandler()->HeldActionItem(0)); }

    // Stands `who` 4 m down the player's line of sight, then lets a frame see it.
    void PutInSight(BaseCharacter& who)
    {
        const Character::ILookSource* look = player->Locomotion()->LookSource();
        Engine::Vec3 ahead = look->GetLookDirection();
        // Flattened before normalizing, so the distance along the ground stays 4 m whatever the
        // pitch. With a look 60 degrees down, the unflattened direction would put the character
        // only 2 m out.
        ahead.y = 0.0f;
        Engine::Vec3 at = look->GetLookPosition() + Engine::Math::Normalized(ahead) * 4.0f;
        at.y = player->GetTransform().GetPosition().y;
        who.PlaceAt(at, Engine::Math::Identity);
        StepFrames(2);
    }
    // Out of the line of sight: in a row behind the player.
    void PutAway(BaseCharacter& who)
    {
        const Engine::Transform& me = player->GetTransform();
        // The index becomes a sideways offset that keeps the characters 1 m apart: index 0 stands
        // 4 m to the left, index 4 straight behind and index 8 4 m to the right, so they do not
        // overlap.
        const auto slot = static_cast<float>(std::find(others.begin(), others.end(), &who) - others.begin());
        who.PlaceAt(me.GetPosition() - me.Forward() * 3.0f + me.Right() * (slot - 4.0f), Engine::Math::Identity);
    }

    PlayerCharacter* player = nullptr;
    BaseCharacter* enemy = nullptr;
    BaseCharacter* teammate = nullptr;
    std::vector<BaseCharacter*> others;   // every character but the player
    Hud::CrosshairsMonitor* crosshair = nullptr;
};

} // namespace

TEST_F(CombatHudMatchTest, TheCrosshairRestsOnLivingEnemiesOnly)
{
    Game::SaveManager::SetAutoshootingSaved(false);   // look, do not shoot
    StartRound();
    const struct {
        const char* what;
        BaseCharacter* who;
        bool dead;
        bool target;
    } cases[] = {
        {"a living enemy", enemy, false, true},
        {"a teammate", teammate, false, false},
        {"a dead enemy", enemy, true, false},
    };
    // The order of the cases matters: the third kills the same enemy that the first needs alive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dead) {
            c.who->Health()->ImmediateDeath(Engine::Vec3(0.0f), Engine::Vec3(0, 0, 1), nullptr, nullptr, nullptr);
        }
        PutInSight(*c.who);
        EXPECT_EQ(crosshair->Target(), c.target ? &c.who->GetTransform() : nullptr);
        EXPECT_EQ(crosshair->m_Crosshair->GetColor(), c.target ? crosshair->m_TargetColor : crosshair->m_DefaultColor);
        // Clears the line of sight for the next case, which is placed on the same spot 4 m ahead.
        PutAway(*c.who);
    }
}

TEST_F(CombatHudMatchTest, AutoShootingFiresAtAnEnemyUnderTheCrosshairOnlyWhileSavedOn)
{
    StartRound();   // saved on: the default the game data allows
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved on" : "saved off");
        Game::SaveManager::SetAutoshootingSaved(saved);
        StepFrames(30);   // a shot under way ends
        // Undoes the damage of an earlier pass or of the fight, so the health read next is a full
        // baseline and any drop below it is new.
        enemy->Health()->Revive();
        const int full = enemy->Health()->CurrentHealth();
        PutInSight(*enemy);
        ASSERT_EQ(crosshair->Target(), &enemy->GetTransform()) << "the enemy is under the crosshair either way";
        // StepUntil tells whether the condition came true within the limit. With auto-shooting
        // off, the expected answer is false, and the whole limit of 120 is waited out.
        const bool hurt = StepUntil([&] { return enemy->Health()->CurrentHealth() < full; }, 120);
        EXPECT_EQ(hurt, saved) << "nobody pulled the trigger";
    }

    // A hidden HUD aims at nothing.
    Game::SaveManager::SetAutoshootingSaved(true);
    // The enemy still stands where the loop placed it; reviving makes sure it counts as a living
    // target.
    enemy->Health()->Revive();
    StepFrames(2);
    const auto* ability = player->Abilities()->GetAbility<Character::Abilities::AutoShooting>();
    ASSERT_EQ(ability->Target(), &enemy->GetTransform());
    crosshair->GetSceneObject().SetActive(false);
    // Read straight after the HUD is switched off, with no frame between, so the ability must not
    // go on reporting the target it had a moment ago.
    EXPECT_EQ(ability->Target(), nullptr);
}

TEST_F(CombatHudMatchTest, HealthAndRoundsFollowTheFight)
{
    Game::SaveManager::SetAutoshootingSaved(false);
    StartRound();
    const auto* health = world.FindFirstObjectOfType<Hud::HealthMonitor>();
    const auto* slot = world.FindFirstObjectOfType<Hud::ItemSlotMonitor>();
    const auto* ring = world.FindFirstObjectOfType<Hud::DamageIndicatorMonitor>();
    ASSERT_TRUE(health && slot && ring);
    ShootableWeapon* weapon = Held();
    ASSERT_NE(weapon, nullptr);
    // The clip count before the first shot, kept as text. The slot must show it now, something
    // else after the shot, and the same again after the reload.
    const std::string full = std::to_string(weapon->ClipRemaining());
    EXPECT_EQ(slot->m_LoadedCount->GetText(), full) << "the selection's weapon is shown";
    EXPECT_EQ(slot->SelectedItem(), weapon->InventoryItem());

    ASSERT_TRUE(StepUntil([&] { return weapon->CanUse(); }));
    weapon->Use();
    StepFrames(2);
    EXPECT_EQ(slot->m_LoadedCount->GetText(), std::to_string(weapon->ClipRemaining()));
    // Needed beside the check above: if the weapon had not fired, slot and weapon would still
    // agree on the old count.
    EXPECT_NE(slot->m_LoadedCount->GetText(), full) << "a round went";
    ASSERT_TRUE(StepUntil([&] { return weapon->CanUse(); }));   // the shot is over
    weapon->RequestReload(false);
    // Waits for the reload to begin before waiting for it to end. Otherwise the second wait could
    // succeed at once, before the reload had started.
    ASSERT_TRUE(StepUntil([&] { return weapon->IsReloading(); }, 60));
    ASSERT_TRUE(StepUntil([&] { return !weapon->IsReloading(); }, 600));
    EXPECT_EQ(slot->m_LoadedCount->GetText(), full) << "refilled by the reload";

    // Put away, the weapon comes back with a tap on its slot.
    ASSERT_TRUE(player->ItemHandler()->UnequipItem(0, true, false));
    EXPECT_EQ(slot->m_LoadedCount->GetText(), full) << "putting it away leaves the slot as it was";
    StepFrames(30);   // past the item handler's equip delay
    ASSERT_NE(slot->GetComponent<Engine::Button>(), nullptr);
    slot->GetComponent<Engine::Button>()->Click();
    // Asks for the held item afresh, with no frame stepped after the click, so the tap must equip
    // it at once.
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->InventoryItem(), slot->SelectedItem());

    // A hit from an enemy behind the player: the bar drops and the ring points behind.
    const Engine::Vec3 behind = player->GetTransform().GetPosition() - player->GetTransform().Forward() * 6.0f;
    enemy->PlaceAt(behind, Engine::Math::Identity);
    StepFrames(2);
    // 40 off a full 100 leaves 60, hence a fill of 0.6 and the text "60". The hit direction is the
    // player's forward, which is the way from the enemy behind towards the player. No frame is
    // stepped before the checks.
    player->Health()->ApplyDamage(40, enemy->GetTransform().GetPosition(), player->GetTransform().Forward(),
                                  &enemy->GetSceneObject(), nullptr, nullptr, false);
    EXPECT_FLOAT_EQ(health->m_ImageValue->GetFillAmount(), 0.6f);
    EXPECT_EQ(health->m_TextValue->GetText(), "60");
    ASSERT_EQ(ring->ActiveIndicators().size(), 1u);
    EXPECT_NEAR(ring->ActiveIndicators()[0]->Angle(), 0.0f, 10.0f) << "the bottom of the ring";
    player->Health()->Revive();
    EXPECT_FLOAT_EQ(health->m_ImageValue->GetFillAmount(), 1.0f);
    // Reviving must also clear the ring, not just refill the bar.
    EXPECT_TRUE(ring->ActiveIndicators().empty());
}
