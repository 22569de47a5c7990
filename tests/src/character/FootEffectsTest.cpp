// Footsteps and landings of the authored player: when a step counts, and how far it carries.
#include "support/InputEvents.h"
#include "AuthoredCharacterScene.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterFootEffects.h"
#include "src/character/CharacterSkin.h"
#include "src/character/Health.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/abilities/SpeedChange.h"
#include "src/character/locomotion/CharacterLocomotion.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Avatar.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Engine;
using namespace Controller::Character;
using namespace Controller::Character::Abilities;

namespace {

class FootEffectsTest : public TestSupport::AuthoredCharacterScene {
protected:
    // The floor is 1 thick and centred at -0.5, so its top lies at y = 0, the height the tests
    // spawn at. It reaches 100 from the origin to each side, ample for the 3 seconds of walking.
    FootEffectsTest() { Box({0, -0.5f, 0}, {200, 1, 200}); }
    BaseCharacter& Spawn(const Vec3& at) { return AuthoredCharacterScene::Spawn("Characters/Player", at, "Skins/Models/BlueScout"); }
    static CharacterFootEffects& Feet(BaseCharacter& c) { return *c.GetSceneObject().GetComponent<CharacterFootEffects>(); }

};

} // namespace

// The range is read from the audio source's maximum distance after a landing. With both abilities
// active the result is 10, not 30: crouching wins.
TEST_F(FootEffectsTest, CrouchingOutweighsRunningAndRunningCarriesFartherThanWalking)
{
    const struct {
        bool run, crouch;
        float range;
    } cases[] = {{false, false, 20.0f}, {true, false, 30.0f}, {false, true, 10.0f}, {true, true, 10.0f}};
    BaseCharacter& player = Spawn({0, 0, 0});
    CharacterAbilities& abilities = *player.Abilities();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "run " << c.run << " crouch " << c.crouch);
        // All cases share one player, so both abilities are stopped first; otherwise the run of
        // the second case would leak into the third. The casts give the list one common element
        // type.
        for (Ability* a : {static_cast<Ability*>(abilities.GetAbility<SpeedChange>()),
                           static_cast<Ability*>(abilities.GetAbility<HeightChange>())}) {
            abilities.TryStopAbility(a, true);
        }
        if (c.run) abilities.TryStartAbility(abilities.GetAbility<SpeedChange>(), true);
        if (c.crouch) abilities.TryStartAbility(abilities.GetAbility<HeightChange>(), true);
        // Called directly instead of dropping the player, so no time passes between starting the
        // abilities and reading the range.
        Feet(player).OnCharacterLand();
        EXPECT_EQ(player.GetSceneObject().GetComponent<AudioSource>()->m_MaxDistance, c.range);
    }
}

TEST_F(FootEffectsTest, WalkingFeetStepInTurnStandingStillAndDeathAreSilentAndALandingIsHeard)
{
    BaseCharacter& player = Spawn({0, 0, 0});
    CharacterFootEffects& feet = Feet(player);
    // Without feet no step would ever be counted, and the checks for silence would pass for the
    // wrong reason.
    ASSERT_TRUE(feet.HasFeet());
    Seconds(1.0f);   // settled after the spawn's short drop (which lands)
    // The landing after the spawn is already in the count, so everything below compares against
    // this baseline, not against zero.
    const int settled = feet.StepsPlayed();
    Seconds(1.0f);
    EXPECT_EQ(feet.StepsPlayed(), settled);   // standing

    TestSupport::SendKey(input, SDL_SCANCODE_W, true);
    Seconds(3.0f);
    const int steps = feet.StepsPlayed();
    // The walk cycle puts down a foot every 0.4 s; each counts once.
    EXPECT_GE(steps - settled, 5);
    // 3 s at one foot every 0.4 s is about 7.5 steps. The bounds of 5 and 9 leave room for getting
    // under way and for where the cycle begins.
    EXPECT_LE(steps - settled, 9);
    TestSupport::SendKey(input, SDL_SCANCODE_W, false);

    // A drop from 2 m: one landing.
    player.Locomotion()->Teleport(player.Locomotion()->Position() + Vec3(0, 2, 0));
    Seconds(1.5f);
    // Exactly one more than before the drop, so neither coming to a halt nor the time in the air
    // may add a step.
    EXPECT_EQ(feet.StepsPlayed(), steps + 1);

    player.Health()->ApplyDamage(1000, Vec3(0.0f), Vec3(0.0f), nullptr, nullptr, {}, false);
    // The key goes down after the lethal hit, so the same input that gave steps above must now
    // give none.
    TestSupport::SendKey(input, SDL_SCANCODE_W, true);
    Seconds(2.0f);
    EXPECT_EQ(feet.StepsPlayed(), steps + 1);   // the dead make no steps
}

TEST_F(FootEffectsTest, ASkinWithoutFeetSwitchesTheFootstepsOff)
{
    BaseCharacter& player = Spawn({0, 0, 0});
    // A skin whose skeleton description names no bones.
    SceneObject& blob = world.CreateObject("Blob");
    // Kept inactive while it is put together, so the avatar is in place before the components
    // start.
    blob.SetActive(false);
    Avatar shapeless;
    blob.AddComponent<Animator>().m_Avatar = &shapeless;
    auto& skin = blob.AddComponent<CharacterSkin>();
    blob.SetActive(true);
    player.SkinHandler()->SetSkin(&skin);
    EXPECT_FALSE(Feet(player).HasFeet());
    EXPECT_FALSE(Feet(player).IsEnabled());
    // A skin with feet switches the component on again, so it must take notice of skin changes
    // even while it is disabled.
    player.SkinHandler()->SetSkin(world.Instantiate(store.LoadTemplate("Skins/Models/RedHeavy")->GetRoot()).GetComponent<CharacterSkin>());
    EXPECT_TRUE(Feet(player).HasFeet());
    EXPECT_TRUE(Feet(player).IsEnabled());
}
