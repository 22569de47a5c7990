// The ragdoll on the authored templates and skins: going limp on a killing hit, the push, the
// swap of hit colliders, revival, and the local player's camera.
#include "../AuthoredCharacterScene.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CameraRig.h"
#include "src/character/CharacterSkin.h"
#include "src/character/DamageData.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/Ragdoll.h"
#include "src/character/abilities/RagdollProfile.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Controller::Character;
using Controller::Character::Abilities::CharacterAbilities;
using Controller::Character::Abilities::Ragdoll;

namespace {

// Records the view switches the ragdoll asks for.
class RecordingRig final : public ICameraRig {
public:
    // The switches in the order they were asked for, as "first", "third" or "ragdoll". Tests
    // compare the whole list, so an extra or misplaced switch fails too.
    std::vector<std::string> calls;
    // The test's stand for the stored preference. IsFirstPersonView answers false whatever this
    // holds, so the two can't be mistaken for each other in a result.
    bool firstPersonSaved = true;

    void AttachCharacter(BaseCharacter*) override {}
    void SetFirstPersonView(bool firstPerson) override { calls.push_back(firstPerson ? "first" : "third"); }
    void SetRagdollView() override { calls.push_back("ragdoll"); }
    bool IsFirstPersonView() const override { return false; }
    bool IsFirstPersonSaved() const override { return firstPersonSaved; }
    void ResetRotation() override {}
    void Move(float, float, const Vec2&) override {}
    void ShowFinishView(const Transform&) override {}
    std::span<const HumanBone> FirstPersonHiddenBones() const override { return {}; }
};

// Each test spawns a character at the origin, kills it through its health and inspects the physics
// parts of its current skin. The rig is registered for the whole test, so camera requests of any
// character end up in its list.
class RagdollTest : public TestSupport::AuthoredCharacterScene {
protected:
    RagdollTest()
    {
        // Centred at -0.5 with a height of 1, the floor has its top at y = 0, where the characters
        // stand. The height limits in the tests are measured from there.
        Box({0, -0.5f, 0}, {40, 1, 40});
        ICameraRig::Register(&rig);
    }
    ~RagdollTest() override
    {
        // The rig is a member and is destroyed before the base class takes the scene down, so it
        // has to be unregistered here. The local player is static state and would otherwise carry
        // over into the next test.
        ICameraRig::Unregister(&rig);
        PlayerCharacter::ResetLocal();
    }

    BaseCharacter& Spawn(const char* path, int actorId)
    {
        // The qualified call is needed because this Spawn hides the one in the base class.
        BaseCharacter& character = AuthoredCharacterScene::Spawn(path, Vec3(0.0f), "Skins/Models/RedScout");
        character.Initialize(actorId);
        // Time runs a little before the character is handed out, so tests read poses and positions
        // from a character already being updated.
        Seconds(0.2f);
        return character;
    }
    void Kill(BaseCharacter& c, const Vec3& direction)
    {
        DamageData d;
        d.SetDamage(1000, Vec3(0, 1.5f, -5), direction, nullptr, nullptr, HitCollider(c), c.Health());
        // Set after SetDamage so that this exact point stays in the data; the ragdoll later
        // reports it as its Position.
        d.HitPoint = Vec3(0, 1.4f, -0.3f);   // the chest, from the front
        c.Health()->ApplyDamage(d);
    }
    static Ragdoll& RagdollOf(BaseCharacter& c) { return *c.Abilities()->GetAbility<Ragdoll>(); }
    static Collider* HitCollider(BaseCharacter& c) { return c.Locomotion()->Colliders()[0].Get(); }
    static std::vector<PhysicsBody*> Bodies(BaseCharacter& c)
    {
        std::vector<PhysicsBody*> bodies;
        // The order of this list matters: Pelvis takes its first entry, and the freeze test
        // compares two separately fetched lists index by index.
        c.SkinHandler()->CurrentSkin()->GetSceneObject().GetComponentsInChildren<PhysicsBody>(bodies, true);
        return bodies;
    }
    static std::vector<Collider*> Parts(BaseCharacter& c)
    {
        std::vector<Collider*> colliders;
        c.SkinHandler()->CurrentSkin()->GetSceneObject().GetComponentsInChildren<Collider>(colliders, true);
        return colliders;
    }
    // Limp: every part dynamic and solid, the hit collider off, the capsule body held, no animation.
    static void ExpectLimp(BaseCharacter& c, bool limp)
    {
        // Each check compares against the flag, so passing false demands the complete opposite
        // state, not just the absence of a ragdoll.
        for (PhysicsBody* body : Bodies(c)) {
            EXPECT_EQ(body->IsKinematic(), !limp) << body->GetSceneObject().GetName();
        }
        for (Collider* part : Parts(c)) {
            EXPECT_EQ(part->IsEnabled(), limp) << part->GetSceneObject().GetName();
        }
        // The hit collider and the skin's parts trade places: whichever side is enabled, the other
        // must be off, or a character would be solid twice.
        EXPECT_EQ(HitCollider(c)->IsEnabled(), !limp);
        EXPECT_EQ(c.Locomotion()->PhysicsBody()->IsKinematic(), limp);
        EXPECT_EQ(c.GetSceneObject().GetComponent<Animator>()->IsEnabled(), !limp);
    }
    // Relies on the pelvis being the first body found in the skin, and on the skin having at least
    // one body.
    PhysicsBody* Pelvis(BaseCharacter& c) { return Bodies(c).front(); }

    RecordingRig rig;
};

} // namespace

TEST_F(RagdollTest, EverySkinCarriesTheSharedRagdollAnimatedUntilDeath)
{
    for (const char* skin : {"BlueHeavy", "BlueScout", "BlueTrooper", "RedHeavy", "RedScout", "RedTrooper"}) {
        SCOPED_TRACE(skin);
        const Template* t = store.LoadTemplate(std::string("Skins/Models/") + skin);
        ASSERT_NE(t, nullptr);
        // The bare model is instantiated without a character, so the kinematic state seen here
        // comes from the skin template itself.
        SceneObject& model = world.Instantiate(t->GetRoot());
        std::vector<PhysicsBody*> bodies;
        model.GetComponentsInChildren<PhysicsBody>(bodies, true);
        EXPECT_EQ(bodies.size(), 11u);
        for (PhysicsBody* body : bodies) {
            EXPECT_TRUE(body->IsKinematic());
        }
        world.DestroyImmediate(model);
    }
    BaseCharacter& bot = Spawn("Characters/Bot", 1);
    // The ability must have picked up the same 11 bodies that the bare skins carry.
    EXPECT_EQ(RagdollOf(bot).BodyCount(), 11u);
    ExpectLimp(bot, false);
}

TEST_F(RagdollTest, AKillingShotDropsTheBodyAlongTheShotAndRevivalStandsItUpAnimated)
{
    BaseCharacter& bot = Spawn("Characters/Bot", 1);
    // Both references are taken before the kill; the pelvis is compared in local space, the
    // capsule in world space.
    const Vec3 restPelvis = Pelvis(bot)->GetTransform().GetLocalPosition();
    const Vec3 standing = bot.Locomotion()->Position();

    Kill(bot, Vec3(0, 0, 1));
    Ragdoll& ragdoll = RagdollOf(bot);
    ASSERT_TRUE(ragdoll.IsActive());
    EXPECT_EQ(ragdoll.Position(), Vec3(0, 1.4f, -0.3f));
    ExpectLimp(bot, true);
    // No time passes between the kill and this check, so the push has to be applied while the
    // death is being handled.
    EXPECT_GT(Pelvis(bot)->GetVelocity().z, 0.0f);   // pushed along the shot
    Seconds(1.5f);
    EXPECT_LT(Pelvis(bot)->GetPosition().y, 0.5f);   // down on the ground
    EXPECT_GT(Pelvis(bot)->GetPosition().z, 0.05f);
    EXPECT_EQ(bot.Locomotion()->Position(), standing);   // the capsule body held still

    bot.Health()->Revive();
    EXPECT_FALSE(ragdoll.IsActive());
    ExpectLimp(bot, false);
    Seconds(0.1f);
    // An exact comparison: after revival the animator has to put the pelvis fully back, with no
    // trace of the fall.
    EXPECT_EQ(Pelvis(bot)->GetTransform().GetLocalPosition(), restPelvis);   // the animated pose again
    EXPECT_TRUE(rig.calls.empty());   // bots never touch the camera
}

TEST_F(RagdollTest, ASkinChangeHandsTheRagdollTheNewSkinsParts)
{
    BaseCharacter& bot = Spawn("Characters/Bot", 1);
    // Collected before the swap, because Bodies looks only at the current skin. The pointers are
    // used again at the end, so the old skin has to outlive the change.
    const std::vector<PhysicsBody*> oldBodies = Bodies(bot);
    CharacterSkin* newSkin =
        world.Instantiate(store.LoadTemplate("Skins/Models/BlueHeavy")->GetRoot()).GetComponent<CharacterSkin>();
    bot.SkinHandler()->SetSkin(newSkin);
    Kill(bot, Vec3(0, 0, 1));
    ExpectLimp(bot, true);   // the new skin's parts
    // The old skin's bodies must stay kinematic; a ragdoll still holding its earlier list would
    // have released these instead.
    for (PhysicsBody* body : oldBodies) {
        EXPECT_TRUE(body->IsKinematic()) << body->GetSceneObject().GetName();
    }
}

TEST_F(RagdollTest, AHitWithoutDirectionGoesLimpWithoutAPushAndASecondDeathChangesNothing)
{
    BaseCharacter& bot = Spawn("Characters/Bot", 1);
    Kill(bot, Vec3(0.0f));
    Ragdoll& ragdoll = RagdollOf(bot);
    ASSERT_TRUE(ragdoll.IsLimp());
    // Read before any simulation, so gravity has added nothing yet and the velocities must be
    // exactly zero.
    for (PhysicsBody* body : Bodies(bot)) {
        EXPECT_EQ(body->GetVelocity(), Vec3(0.0f)) << body->GetSceneObject().GetName();
    }
    // Dead characters take no more hits; a death raised again (another source) must not restart it.
    DamageData again;
    // Raising the event directly bypasses the health. If the ragdoll took this as a new death, its
    // force would follow the direction (5, 0, 0) instead of staying zero.
    again.Direction = Vec3(5, 0, 0);
    Corekit::EventHandler::Execute(Corekit::EventScope(bot.GetSceneObject()), Controller::CharacterEvents::OnCharacterDeath, again);
    EXPECT_EQ(ragdoll.Force(), Vec3(0.0f));
    EXPECT_TRUE(ragdoll.IsActive());
    for (PhysicsBody* body : Bodies(bot)) {
        EXPECT_EQ(body->GetVelocity(), Vec3(0.0f)) << body->GetSceneObject().GetName();
    }
}

TEST_F(RagdollTest, ThePlayersCameraFollowsTheBodyAndReturnsToTheSavedPerspective)
{
    for (const bool firstPerson : {true, false}) {
        SCOPED_TRACE(firstPerson);
        rig.calls.clear();
        rig.firstPersonSaved = firstPerson;
        BaseCharacter& player = Spawn("Characters/Player", 0);
        // The camera expectations hold only for the local player, so the test stops here if the
        // spawned one didn't take that role. In the second pass this must be the new player, not
        // the destroyed one.
        ASSERT_EQ(&player, PlayerCharacter::Local());
        // Drops whatever was requested while spawning, leaving only the switches caused by death
        // and revival.
        rig.calls.clear();
        Kill(player, Vec3(0, 0, 1));
        player.Health()->Revive();
        EXPECT_EQ(rig.calls, (std::vector<std::string>{"ragdoll", firstPerson ? "first" : "third"}));
        world.DestroyImmediate(player.GetSceneObject());
    }
}

// Come to rest, the body freezes where it lies: kinematic and asleep, parts still solid and hit
// by rays, holding its pose; what falls on it lands on it. Revival stands it up animated.
TEST_F(RagdollTest, AFallenBodyFreezesWhereItLiesStaysSolidAndRevivalWakesIt)
{
    BaseCharacter& bot = Spawn("Characters/Bot", 1);
    Kill(bot, Vec3(0, 0, 1));
    Ragdoll& ragdoll = RagdollOf(bot);
    Seconds(1.0f);
    EXPECT_FALSE(ragdoll.IsFrozen());   // still falling and settling
    float waited = 1.0f;
    // Polls in quarter seconds, at most 20 times from 1 s up to 6 s. The result may therefore lie
    // up to 0.25 s after the actual freeze.
    for (; waited < 6.0f && !ragdoll.IsFrozen(); waited += 0.25f) {
        Seconds(0.25f);
    }
    ASSERT_TRUE(ragdoll.IsFrozen());
    const RagdollProfile* profile =
        bot.SkinHandler()->CurrentSkin()->GetSceneObject().GetComponent<RagdollBuilder>()->m_Profile.Get();
    ASSERT_NE(profile, nullptr);
    // The longest limp time forces a freeze even for a body that never settles; one check interval
    // is added because rest is tested only at intervals.
    EXPECT_LE(waited, profile->m_Rest.m_LongestLimp + profile->m_Rest.m_CheckInterval);

    std::vector<Vec3> frozenAt;
    for (PhysicsBody* body : Bodies(bot)) {
        EXPECT_TRUE(body->IsKinematic()) << body->GetSceneObject().GetName();
        frozenAt.push_back(body->GetPosition());
    }
    for (Collider* part : Parts(bot)) {
        EXPECT_TRUE(part->IsEnabled()) << part->GetSceneObject().GetName();
    }
    const Vec3 pelvis = frozenAt.front();
    EXPECT_LT(pelvis.y, 0.3f);   // lying on the floor, neither sunk nor hovering
    EXPECT_GT(pelvis.y, 0.05f);
    RaycastHit hit;
    // The ray is long enough to reach the floor as well, so a hit alone proves little; the next
    // check asks that a physics body was struck.
    ASSERT_TRUE(physics.Raycast(pelvis + Vec3(0, 2, 0), Vec3(0, -1, 0), hit, 5.0f, LayerMask::All, QueryTriggers::Ignore));
    EXPECT_NE(hit.body, nullptr);

    SceneObject& crate = world.CreateObject("Crate");
    crate.GetTransform().SetPosition(pelvis + Vec3(0, 1.0f, 0));
    PhysicsBody& crateBody = crate.AddComponent<PhysicsBody>();
    crate.AddComponent<BoxCollider>().SetSize(Vec3(0.2f));
    Seconds(1.5f);
    EXPECT_GT(crateBody.GetPosition().y, pelvis.y);   // landed on the body, not through it
    std::vector<PhysicsBody*> bodies = Bodies(bot);
    // Compared exactly: kinematic bodies must not give way at all under the crate's impact.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i]->GetPosition(), frozenAt[i]) << bodies[i]->GetSceneObject().GetName();
    }
    world.DestroyImmediate(crate);

    bot.Health()->Revive();
    EXPECT_FALSE(ragdoll.IsFrozen());
    ExpectLimp(bot, false);
    // Dying again must start from a clean state: a frozen flag left from the first death would
    // keep the bodies kinematic.
    Kill(bot, Vec3(0, 0, 1));   // a second death falls again
    EXPECT_FALSE(ragdoll.IsFrozen());
    for (PhysicsBody* body : Bodies(bot)) {
        EXPECT_FALSE(body->IsKinematic()) << body->GetSceneObject().GetName();
    }
}
