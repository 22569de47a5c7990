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

using namespace Controller;
using namespace Controller::Character;
using Corekit::Delegate;
using Corekit::EventHandler;

namespace {

class CharacterTest : public GameTest::GameFixture {
protected:
    template <typename T>
    T& Spawn(const char* templatePath)
    {
        const Engine::Template* t = Engine::AssetStore::Main().LoadTemplate(templatePath);
        EXPECT_NE(t, nullptr) << templatePath;
        T* c = world.Instantiate(t->GetRoot()).GetComponent<T>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    CharacterSkin& MakeSkin()
    {
        return *world.Instantiate(Engine::AssetStore::Main().LoadTemplate("SkinModels/Plain")->GetRoot())
                    .GetComponent<CharacterSkin>();
    }
};

} // namespace

TEST_F(CharacterTest, OnlyActorZeroIsOwnedTakesTheCameraAndAnnouncesItself)
{
    GameTest::RecordingCameraRig rig;
    std::vector<BaseCharacter*> announced;
    std::vector<bool> localWasSetWhenAnnounced;
    auto onLocal = [&](BaseCharacter* c) {
        announced.push_back(c);
        localWasSetWhenAnnounced.push_back(PlayerCharacter::Local() != nullptr);
    };
    EventHandler::Subscribe(CharacterEvents::OnLocalCharacterSpawned, Delegate<BaseCharacter*>::FromCallable(onLocal));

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
    EXPECT_EQ(localWasSetWhenAnnounced, (std::vector<bool>{false}));
    EXPECT_EQ(rig.attached, &me);
    EXPECT_TRUE(rig.firstPersonView);   // the saved perspective
    // Initialising filled the inventory from the template.
    EXPECT_EQ(me.GetInventory()->Items().size(), 1u);
    EventHandler::Clear();
}

TEST_F(CharacterTest, DespawnTellsBeforeAndAfterTheRequestInOneFrame)
{
    GameTest::RecordingCameraRig rig;
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    me.Initialize(0);
    auto* network = dynamic_cast<Network::NetworkCharacter*>(me.NetworkCharacter());
    ASSERT_NE(network, nullptr);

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
    StepFrames(1);
    EXPECT_FALSE(object);
    EXPECT_EQ(PlayerCharacter::Local(), nullptr);
}

TEST_F(CharacterTest, ANonOwnerOrARiglessDespawnLeavesTheCameraAlone)
{
    {
        GameTest::RecordingCameraRig rig;
        auto& other = Spawn<PlayerCharacter>("Characters/Player");
        other.Initialize(2);
        other.NetworkCharacter()->Despawn();
        EXPECT_TRUE(rig.attachCalls.empty());
    }
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    me.Initialize(0);
    me.NetworkCharacter()->Despawn();   // no camera at all: nothing to let go of
    StepFrames(1);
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
    StepFrames(1);
    EXPECT_EQ(me.Nickname(), "You");
    EXPECT_EQ(bot.Nickname(), "Viper");
}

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
        EXPECT_EQ(skins->CurrentSkin(), skin);
    };
    const Corekit::EventScope scope(bot.GetSceneObject());
    EventHandler::Subscribe(scope, CharacterEvents::OnCharacterWillChangeSkin,
                            Delegate<CharacterSkin*, CharacterSkin*>::FromCallable(onWill));
    EventHandler::Subscribe(scope, CharacterEvents::OnCharacterSkinChanged, Delegate<CharacterSkin*>::FromCallable(onChanged));

    Engine::Transform* parent = skins->m_SkinParent.Get();
    ASSERT_NE(parent, nullptr);
    world.CreateObject("Hat", parent);   // something already under the parent

    CharacterSkin& first = MakeSkin();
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
    EXPECT_EQ(willChange, (std::vector<Change>{{nullptr, &first}, {&first, &second}}));
    EXPECT_EQ(changed, (std::vector<CharacterSkin*>{&first, &second}));

    // A skin already under the parent is adopted by Initialize.
    auto& other = Spawn<NpcCharacter>("Characters/Bot");
    CharacterSkin& placed = MakeSkin();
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
    EventHandler::Execute(Corekit::EventScope(me.GetSceneObject()), CharacterEvents::OnPerspectiveChanged, true);
    EXPECT_EQ(arms->GetSceneObject().GetLayer(), 6);
    EXPECT_EQ(body->GetSceneObject().GetLayer(), 0);
    EventHandler::Execute(Corekit::EventScope(me.GetSceneObject()), CharacterEvents::OnPerspectiveChanged, false);
    EXPECT_EQ(arms->GetSceneObject().GetLayer(), 0);
}

TEST_F(CharacterTest, ReviveRaisesTheEventAndPutsTheSkinBack)
{
    auto& bot = Spawn<NpcCharacter>("Characters/Bot");
    bot.Initialize(1);
    CharacterSkin& skin = MakeSkin();
    bot.SkinHandler()->SetSkin(&skin);
    skin.GetTransform().SetLocalPosition(Engine::Vec3(0, -1, 2));   // where a ragdoll left it

    int revived = 0;
    auto onRevive = [&] { ++revived; };
    EventHandler::Subscribe(Corekit::EventScope(bot.GetSceneObject()), CharacterEvents::OnCharacterRevive,
                            Delegate<>::FromCallable(onRevive));
    CharacterHealth* health = bot.GetHealth();
    health->ApplyDamage(200, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    ASSERT_FALSE(health->IsAlive());
    health->Revive();
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(health->CurrentHealth(), 100);
    EXPECT_EQ(skin.GetTransform().GetLocalPosition(), Engine::Vec3(0.0f));
    EventHandler::Clear();
}

TEST_F(CharacterTest, RespawnHealsToFullExceptTheInvincible)
{
    auto& a = Spawn<NpcCharacter>("Characters/Bot");
    auto& b = Spawn<NpcCharacter>("Characters/Bot");
    a.Initialize(1);
    b.Initialize(2);
    a.GetHealth()->ApplyDamage(60, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    b.GetHealth()->ApplyDamage(60, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    b.GetHealth()->SetInvincible(true);
    EventHandler::Execute(RoundEvents::OnCharactersRespawned);
    EXPECT_EQ(a.GetHealth()->CurrentHealth(), 100);
    EXPECT_EQ(b.GetHealth()->CurrentHealth(), 40);
}

TEST_F(CharacterTest, MatchEndDespawnsEveryRoundCharacter)
{
    auto& a = Spawn<NpcCharacter>("Characters/Bot");
    auto& me = Spawn<PlayerCharacter>("Characters/Player");
    a.Initialize(1);
    me.Initialize(0);
    Engine::Ref<Engine::SceneObject> ra(&a.GetSceneObject());
    Engine::Ref<Engine::SceneObject> rme(&me.GetSceneObject());
    EventHandler::Execute(Events::OnMatchEnded);
    StepFrames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rme);
}
