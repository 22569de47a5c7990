/*
 * Spawns player and bot characters, initialises them with actor ids and checks what follows for
 * ownership, the camera, names, skins, health and despawning. A typical test subscribes local
 * lambdas that record what they hear, drives the character through its own calls or through
 * events, and compares the records with the expected order. Events come either scoped to one
 * character's object or without a scope, for all listeners. Subscriptions go through the static
 * EventHandler while the lambdas capture locals of the test, so a test that subscribes there ends
 * with EventHandler::Clear(). A camera rig has to exist before the character that should find it
 * is initialised, and destroyed objects are checked through Engine::Ref after a stepped frame.
 */
#include "../game/GameTestSupport.h"

#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/NpcCharacter.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/RoundCharacter.h"
#include "src/game/SkinData.h"
#include "src/items/Inventory.h"

#include "engine/animation/Animator.h"
#include "engine/physics/PhysicsBody.h"

#include <span>
#include <string>
#include <vector>

using namespace Controller;
using namespace Controller::Character;
using Corekit::Delegate;
using Corekit::EventHandler;

namespace {

class CharacterTest : public GameTest::GameFixture {
protected:
    // Returns the character as the template made it, not yet initialised: the test picks the actor
    // id and calls Initialize itself, because the id decides who owns the character.
    template <typename T>
    T& Spawn(const char* templatePath)
    {
        const Engine::Template* t = Engine::AssetStore::Main().LoadTemplate(templatePath);
        // EXPECT rather than ASSERT, since the fatal gtest macros only work in functions that
        // return void.
        EXPECT_NE(t, nullptr) << templatePath;
        T* c = world.Instantiate(t->GetRoot()).GetComponent<T>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // Each call makes a new, unmounted copy with "Arms" and "Body" children. Arms is authored on
    // layer 6, which is what the layer checks below start from.
    CharacterSkin& MakeSkin()
    {
        return *world.Instantiate(Engine::AssetStore::Main().LoadTemplate("SkinModels/Plain")->GetRoot())
                    .GetComponent<CharacterSkin>();
    }
    // A skeleton of pelvis > spine_01 > head below the skin, and an avatar that maps it.
    void AddSkeleton(CharacterSkin& skin, Engine::Avatar& avatar)
    {
        // The pelvis stays at the skin's origin, so the spine ends up 0.4 and the head 0.4 + 0.6 =
        // 1.0 above it. The spine's offset matters to the revive test, which has to tell the spine
        // from the root.
        Engine::SceneObject& pelvis = world.CreateObject("pelvis", &skin.GetTransform());
        Engine::SceneObject& spine = world.CreateObject("spine_01", &pelvis.GetTransform());
        spine.GetTransform().SetLocalPosition(Engine::Vec3(0, 0.4f, 0));
        world.CreateObject("head", &spine.GetTransform()).GetTransform().SetLocalPosition(Engine::Vec3(0, 0.6f, 0));
        const std::pair<Engine::HumanBone, const char*> bones[] = {
            {Engine::HumanBone::Hips, "pelvis"}, {Engine::HumanBone::Spine, "spine_01"}, {Engine::HumanBone::Head, "head"}};
        // Emptied first, so an avatar used twice holds no entries of an earlier skeleton. The
        // names must equal those of the objects created above, or a bone finds no transform.
        avatar.m_Bones.clear();
        for (const auto& [bone, name] : bones) {
            Engine::AvatarBone& entry = avatar.m_Bones.emplace_back();
            entry.m_Bone = bone;
            entry.m_Name = name;
        }
    }
};

// A camera that is in first person and hides the head there.
class FirstPersonRig final : public ICameraRig {
public:
    // Registers itself for its own lifetime, so a test puts it on the stack ahead of the
    // character, and the rig is gone again when the test ends.
    FirstPersonRig() { Register(this); }
    ~FirstPersonRig() override { Unregister(this); }
    void AttachCharacter(BaseCharacter*) override {}
    void SetFirstPersonView(bool) override {}
    // The answer is fixed and SetFirstPersonView is ignored. A later OnPerspectiveChanged with
    // false therefore changes the skin through the event's argument alone, while this rig goes on
    // reporting first person.
    bool IsFirstPersonView() const override { return true; }
    bool IsFirstPersonSaved() const override { return true; }
    void ResetRotation() override {}
    void Move(float, float, const Engine::Vec2&) override {}
    void ShowFinishView(const Engine::Transform&) override {}
    // The span points into a static array, so it stays valid however long the caller keeps it.
    std::span<const Engine::HumanBone> FirstPersonHiddenBones() const override { return m_hidden; }

private:
    static constexpr Engine::HumanBone m_hidden[] = {Engine::HumanBone::Head};
};

// A character whose hooks write down when they run.
class ProbeCharacter final : public BaseCharacter {
public:
    // One list for network and health hooks together, so that a single comparison proves the order
    // between them as well.
    std::vector<std::string> calls;
    void OnNetworkCharacterSpawned() override { calls.push_back("spawned"); }
    void OnNetworkCharacterWillDespawn() override { calls.push_back("willDespawn"); }
    void OnNetworkCharacterDespawned() override { calls.push_back("despawned"); }
    // Writes the damage as it was dealt, not what health was left: a hit of 150 gives "death 150".
    void OnDeath(const DamageData& d) override { calls.push_back("death " + std::to_string(d.Amount)); }
    void OnRevive() override
    {
        // The base runs first, so "revive" is written only once the base class has done its part
        // of the revival.
        BaseCharacter::OnRevive();
        calls.push_back("revive");
    }
};

} // namespace

// Actor id 0 makes the owner, not the character's class: a PlayerCharacter with id 3 is as little
// an owner as a bot with id 1.
TEST_F(CharacterTest, OnlyActorZeroIsOwnedTakesTheCameraAndAnnouncesItself)
{
    GameTest::RecordingCameraRig rig;
    std::vector<BaseCharacter*> announced;
    std::vector<bool> localWasSetWhenAnnounced;
    auto onLocal = [&](BaseCharacter* c) {
        announced.push_back(c);
        // Recorded inside the callback, because by the time Initialize returns Local() is set and
        // the order of the two could no longer be seen.
        localWasSetWhenAnnounced.push_back(PlayerCharacter::Local() != nullptr);
    };
    EventHandler::Subscribe(CharacterEvents::OnLocalCharacterSpawned, Delegate<BaseCharacter*>::FromCallable(onLocal));

    // The foreign player and the bot come first, so the empty lists checked below can only mean
    // that neither of them announced itself or touched the rig.
    auto& other = Spawn<PlayerCharacter>("Characters/Player");
    other.Initialize(3);
    auto& bot = Spawn<NpcCharacter>("Characters/Bot");
    bot.Initialize(1);
    EXPECT_FALSE(other.NetworkCharacter()->IsOwner());
    EXPECT_FALSE(bot.NetworkCharacter()->IsOwner());
    EXPECT_EQ(PlayerCharacter::Local(), nullptr);
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(rig.attachCalls.empty());

    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    me.Initialize(0);
    EXPECT_TRUE(me.IsInitialized());
    EXPECT_EQ(me.ActorId(), 0);
    EXPECT_TRUE(me.NetworkCharacter()->IsOwner());
    EXPECT_TRUE(me.NetworkCharacter()->IsServer());
    EXPECT_EQ(PlayerCharacter::Local(), &me);
    ASSERT_EQ(announced, (std::vector<BaseCharacter*>{&me}));
    // The announcement goes out before Local() is set. A listener must use the character it is
    // handed, as Local() is still null at that moment.
    EXPECT_EQ(localWasSetWhenAnnounced, (std::vector<bool>{false}));
    EXPECT_EQ(rig.attached, &me);
    EXPECT_TRUE(rig.firstPersonView);   // the saved perspective
    // Initialising filled the inventory from the template.
    EXPECT_EQ(me.GetSceneObject().GetComponent<Controller::Items::CharacterInventory>()->Items().size(), 1u);
    EventHandler::Clear();
}

// Both notices run inside Despawn(), while the object still exists; the object itself goes with
// the next stepped frame. Listeners may thus still read the character in either notice.
TEST_F(CharacterTest, DespawnTellsBeforeAndAfterTheRequestInOneFrame)
{
    GameTest::RecordingCameraRig rig;
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    me.Initialize(0);
    auto* network = dynamic_cast<Network::NetworkCharacter*>(me.NetworkCharacter());
    ASSERT_NE(network, nullptr);

    // A Ref turns false once its object is destroyed, which a plain pointer or reference could not
    // show.
    Engine::Ref<Engine::SceneObject> object(&me.GetSceneObject());
    std::vector<std::string> order;
    auto willDespawn = [&] { order.push_back(object ? "will (alive)" : "will (gone)"); };
    auto despawned = [&] { order.push_back(object ? "did (alive)" : "did (gone)"); };
    network->OnWillDespawn()->Add(Delegate<>::FromCallable(willDespawn));
    network->OnDespawned()->Add(Delegate<>::FromCallable(despawned));

    network->Despawn();
    EXPECT_EQ(order, (std::vector<std::string>{"will (alive)", "did (alive)"}));
    // The owner let go of the camera before it went.
    EXPECT_EQ(rig.attached, nullptr);
    // Destruction waits for the frame to be stepped. Before this line the Ref would still be true.
    StepFrames(1);
    EXPECT_FALSE(object);
    EXPECT_EQ(PlayerCharacter::Local(), nullptr);
}

TEST_F(CharacterTest, ANonOwnerOrARiglessDespawnLeavesTheCameraAlone)
{
    {
        // The block ends the rig's life, so the second half of the test runs with no rig at all.
        GameTest::RecordingCameraRig rig;
        auto& other = Spawn<PlayerCharacter>("Characters/Player");
        other.Initialize(2);
        other.NetworkCharacter()->Despawn();
        // Covers Initialize and Despawn together: a character that never took the camera must not
        // release it either, or it would detach the real owner.
        EXPECT_TRUE(rig.attachCalls.empty());
    }
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    me.Initialize(0);
    me.NetworkCharacter()->Despawn();   // no camera at all: nothing to let go of
    StepFrames(1);
    // There is no value to compare here. The test passes if despawning the owner without a rig
    // gets this far.
    SUCCEED();
}

TEST_F(CharacterTest, TheLocalPlayerIsCalledYouFromItsFirstFrame)
{
    auto& bot = Spawn<NpcCharacter>("Characters/Bot");
    bot.SetNickname("Viper");
    bot.Initialize(1);
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    me.SetNickname("Viper2");
    me.Initialize(0);
    // The name is required after one stepped frame, not straight after Initialize. The nickname
    // given beforehand must lose to "You" for the owner and stay for the bot.
    StepFrames(1);
    EXPECT_EQ(me.Nickname(), "You");
    EXPECT_EQ(bot.Nickname(), "Viper");
}

// Mounting puts the new skin first among the parent's children, zeroes its local position and
// raises one event before and one after the change. The replaced skin is not removed by the
// handler.
TEST_F(CharacterTest, SkinsAreMountedFirstUnderTheParentAndAnnounced)
{
    auto& bot = Spawn<NpcCharacter>("Characters/Bot");
    bot.Initialize(4);
    CharacterSkinHandler* skins = bot.SkinHandler();
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(skins->CurrentSkin(), nullptr);   // nothing under the skin parent at Initialize

    std::vector<std::pair<CharacterSkin*, CharacterSkin*>> willChange;
    std::vector<CharacterSkin*> changed;
    auto onWill = [&](CharacterSkin* from, CharacterSkin* to) { willChange.emplace_back(from, to); };
    auto onChanged = [&](CharacterSkin* skin) {
        changed.push_back(skin);
        // Checked during the event: by the time the change is announced, CurrentSkin() must
        // already return the new skin.
        EXPECT_EQ(skins->CurrentSkin(), skin);
    };
    // Scoped to this bot, so the skin that the second bot adopts further down does not reach these
    // listeners.
    const Corekit::EventScope scope(bot.GetSceneObject());
    EventHandler::Subscribe(scope, CharacterEvents::OnCharacterWillChangeSkin,
                            Delegate<CharacterSkin*, CharacterSkin*>::FromCallable(onWill));
    EventHandler::Subscribe(scope, CharacterEvents::OnCharacterSkinChanged, Delegate<CharacterSkin*>::FromCallable(onChanged));

    Engine::Transform* parent = skins->m_SkinParent.Get();
    ASSERT_NE(parent, nullptr);
    world.CreateObject("Hat", parent);   // something already under the parent

    CharacterSkin& first = MakeSkin();
    // A position far from the origin, so that the zero local position checked below proves a reset
    // and not a value that was there from the start.
    first.GetTransform().SetPosition(Engine::Vec3(5, 5, 5));
    skins->SetSkin(&first);
    CharacterSkin& second = MakeSkin();
    skins->SetSkin(&second);

    EXPECT_EQ(skins->CurrentSkin(), &second);
    EXPECT_EQ(second.Character(), &bot);
    EXPECT_EQ(parent->GetChild(0), &second.GetTransform());
    EXPECT_EQ(first.GetTransform().GetParent(), parent);   // the old skin stays
    EXPECT_EQ(first.GetTransform().GetLocalPosition(), Engine::Vec3(0.0f));
    using Change = std::pair<CharacterSkin*, CharacterSkin*>;
    // The first mount has no predecessor, so its "from" is null; the second names the skin it
    // replaces.
    EXPECT_EQ(willChange, (std::vector<Change>{{nullptr, &first}, {&first, &second}}));
    EXPECT_EQ(changed, (std::vector<CharacterSkin*>{&first, &second}));

    // A skin already under the parent is adopted by Initialize.
    auto& other = Spawn<NpcCharacter>("Characters/Bot");
    CharacterSkin& placed = MakeSkin();
    // The skin has to be in place before Initialize, which is the step that looks below the
    // parent.
    placed.GetTransform().SetParent(other.SkinHandler()->m_SkinParent.Get(), false);
    other.Initialize(5);
    EXPECT_EQ(other.SkinHandler()->CurrentSkin(), &placed);

    // No skin at all is refused with a log line and changes nothing.
    Engine::Log::ScopedCapture capture;
    skins->SetSkin(nullptr);
    EXPECT_EQ(skins->CurrentSkin(), &second);
    EXPECT_EQ(capture.Entries().size(), 1u);
    EventHandler::Clear();
}

// The event's flag moves the overlay part between layer 6 (true, first person) and layer 0
// (false), and leaves the body on layer 0 throughout.
TEST_F(CharacterTest, PerspectiveMovesOverlayPartsAndAMountKeepsTheSkeleton)
{
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    auto& animator = me.GetSceneObject().AddComponent<Engine::Animator>();
    me.Initialize(0);
    CharacterSkin& skin = MakeSkin();
    me.SkinHandler()->SetSkin(&skin);
    // The skin brings no animator of its own: the character's skeleton description stays.
    EXPECT_EQ(animator.m_Avatar.Get(), nullptr);

    Engine::Transform* arms = skin.GetTransform().Find("Arms");
    Engine::Transform* body = skin.GetTransform().Find("Body");
    ASSERT_NE(arms, nullptr);
    // No camera: the local player's skin is shown as in third person.
    EXPECT_EQ(arms->GetSceneObject().GetLayer(), 0);
    // Raised by hand in place of a camera, scoped to the character whose skin should react.
    EventHandler::Execute(Corekit::EventScope(me.GetSceneObject()), CharacterEvents::OnPerspectiveChanged, true);
    EXPECT_EQ(arms->GetSceneObject().GetLayer(), 6);
    EXPECT_EQ(body->GetSceneObject().GetLayer(), 0);
    EventHandler::Execute(Corekit::EventScope(me.GetSceneObject()), CharacterEvents::OnPerspectiveChanged, false);
    EXPECT_EQ(arms->GetSceneObject().GetLayer(), 0);
}

// Revival moves the physics body to where the spine lies and returns the skin to its parent's
// origin, so the character gets up where its ragdoll ended.
TEST_F(CharacterTest, ReviveStandsTheBodyAtTheSpineRaisesTheEventAndPutsTheSkinBack)
{
    auto& bot = Spawn<NpcCharacter>("Characters/Bot");
    auto& body = bot.GetSceneObject().AddComponent<Engine::PhysicsBody>();
    body.SetKinematic(true);
    Engine::Avatar avatar;
    auto& animator = bot.GetSceneObject().AddComponent<Engine::Animator>();
    bot.Initialize(1);
    CharacterSkin& skin = MakeSkin();
    AddSkeleton(skin, avatar);
    // Set on the character's own animator, because this skin brings none that could hand its
    // avatar over.
    animator.m_Avatar = &avatar;
    bot.SkinHandler()->SetSkin(&skin);
    // Has to follow SetSkin, which zeroes the local position. The spine is now at (0, -1 + 0.4, 2)
    // = (0, -0.6, 2) relative to the skin parent.
    skin.GetTransform().SetLocalPosition(Engine::Vec3(0, -1, 2));   // where a ragdoll left it
    Engine::Transform* spine = animator.GetBoneTransform(Engine::HumanBone::Spine);
    ASSERT_NE(spine, nullptr);
    // Read before Revive(), because putting the skin back moves the spine along with it.
    const Engine::Vec3 restingSpine = spine->GetPosition();

    int revived = 0;
    auto onRevive = [&] { ++revived; };
    EventHandler::Subscribe(Corekit::EventScope(bot.GetSceneObject()), CharacterEvents::OnCharacterRevive,
                            Delegate<>::FromCallable(onRevive));
    CharacterHealth* health = bot.Health();
    // 200 is more than the full health of 100, so a single hit kills.
    health->ApplyDamage(200, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    ASSERT_FALSE(health->IsAlive());
    health->Revive();
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(health->CurrentHealth(), 100);
    EXPECT_EQ(body.GetPosition(), restingSpine);
    EXPECT_EQ(skin.GetTransform().GetLocalPosition(), Engine::Vec3(0.0f));
    EventHandler::Clear();
}

TEST_F(CharacterTest, HooksFollowTheNetworkAndHealthNoticesUntilTheHubGoes)
{
    Engine::SceneObject& object = world.CreateObject("Probe");
    auto& network = object.AddComponent<Network::NetworkCharacter>();
    auto& health = object.AddComponent<CharacterHealth>();
    auto& probe = object.AddComponent<ProbeCharacter>();

    probe.Initialize(7);   // the spawned notice comes from inside Initialize, for a non-owner too
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"spawned"}));
    health.ApplyDamage(150, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    health.Revive();
    network.Despawn();
    // No frame was stepped since Initialize, so each hook must have run inside the call that
    // caused it.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"spawned", "death 150", "revive", "willDespawn", "despawned"}));

    // A hub removed from a living object takes all four connections with it.
    Engine::SceneObject& other = world.CreateObject("Hubless");
    auto& otherNetwork = other.AddComponent<Network::NetworkCharacter>();
    auto& otherHealth = other.AddComponent<CharacterHealth>();
    auto& gone = other.AddComponent<ProbeCharacter>();
    // Removes only the hub, and at once. The object with its network and health components lives
    // on, which is why the hub has to disconnect itself.
    world.DestroyImmediate(gone);
    // The counts are unsigned, so their sum is 0 only if each of the three is 0.
    EXPECT_EQ(otherNetwork.OnSpawned()->Count() + otherNetwork.OnWillDespawn()->Count() + otherNetwork.OnDespawned()->Count(), 0u);
    EXPECT_EQ(otherHealth.OnReviveEvent.Count(), 0u);
    // The death listener is checked by its effect: the lethal hit must leave the log empty. The
    // capture has to be open before the hit.
    Engine::Log::ScopedCapture capture;
    otherHealth.ApplyDamage(150, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(capture.Entries().empty());   // no stale death listener to drop
    EventHandler::Clear();
}

TEST_F(CharacterTest, AMountedSkinHandsOverItsAvatarAndTheLocalPlayerSeesItInFirstPerson)
{
    FirstPersonRig rig;
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    auto& animator = me.GetSceneObject().AddComponent<Engine::Animator>();
    me.Initialize(0);

    CharacterSkin& skin = MakeSkin();
    Engine::Avatar avatar;
    AddSkeleton(skin, avatar);
    // Here the skin has its own animator with the avatar. SetSkin moves the avatar to the
    // character's animator and removes the skin's, so only one animator drives the bones.
    skin.GetSceneObject().AddComponent<Engine::Animator>().m_Avatar = &avatar;
    me.SkinHandler()->SetSkin(&skin);

    // The character's animator now drives the skin's skeleton; the skin's own one is gone.
    EXPECT_EQ(animator.m_Avatar.Get(), &avatar);
    EXPECT_EQ(skin.GetSceneObject().GetComponent<Engine::Animator>(), nullptr);
    Engine::Transform* head = animator.GetBoneTransform(Engine::HumanBone::Head);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetParent()->GetParent()->GetParent(), &skin.GetTransform());   // pelvis > spine_01 > head

    // Mounted while the camera is in first person: overlay parts on layer 6, the head hidden.
    Engine::Transform* arms = skin.GetTransform().Find("Arms");
    ASSERT_NE(arms, nullptr);
    EXPECT_EQ(arms->GetSceneObject().GetLayer(), 6);
    // Scaling the bone to zero hides the head; leaving first person must restore the scale to 1.
    EXPECT_EQ(head->GetLocalScale(), Engine::Vec3(0.0f));
    EventHandler::Execute(Corekit::EventScope(me.GetSceneObject()), CharacterEvents::OnPerspectiveChanged, false);
    EXPECT_EQ(arms->GetSceneObject().GetLayer(), 0);
    EXPECT_EQ(head->GetLocalScale(), Engine::Vec3(1.0f));

    // A bot's skin is not the camera's business.
    auto& bot = Spawn<NpcCharacter>("Characters/Bot");
    bot.Initialize(1);
    CharacterSkin& botSkin = MakeSkin();
    bot.SkinHandler()->SetSkin(&botSkin);
    // The local player's skin would be moved to layer 0 outside first person, but a bot's skin is
    // not touched at all.
    EXPECT_EQ(botSkin.GetTransform().Find("Arms")->GetSceneObject().GetLayer(), 6);   // as authored
    EventHandler::Clear();
}

// The respawn event has no scope and reaches both bots. Each went from 100 to 40; only the one
// that is not invincible returns to 100.
TEST_F(CharacterTest, RespawnHealsToFullExceptTheInvincible)
{
    auto& a = Spawn<NpcCharacter>("Characters/Bot");
    auto& b = Spawn<NpcCharacter>("Characters/Bot");
    a.Initialize(1);
    b.Initialize(2);
    a.Health()->ApplyDamage(60, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    b.Health()->ApplyDamage(60, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    // Set after the hit, so that this bot is already hurt and a wrongly applied heal would show.
    b.Health()->SetInvincible(true);
    EventHandler::Execute(RoundEvents::OnCharactersRespawned);
    EXPECT_EQ(a.Health()->CurrentHealth(), 100);
    EXPECT_EQ(b.Health()->CurrentHealth(), 40);
}

// One event without a scope must remove the owner and the non-owner alike.
TEST_F(CharacterTest, MatchEndDespawnsEveryRoundCharacter)
{
    auto& a = Spawn<NpcCharacter>("Characters/Bot");
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    a.Initialize(1);
    me.Initialize(0);
    // Taken before the event, because a and me refer to destroyed objects once the frame is
    // stepped.
    Engine::Ref<Engine::SceneObject> ra(&a.GetSceneObject());
    Engine::Ref<Engine::SceneObject> rme(&me.GetSceneObject());
    EventHandler::Execute(Events::OnMatchEnded);
    StepFrames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rme);
}
