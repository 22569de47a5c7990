// Items in hand on a small physics scene: a floor and three bots from the real templates, each
// dressed in a skin so its item slots exist. The shooter stands at the origin facing +z; the
// two targets stand on its line of fire at 4 m and 8 m.
#include "../game/GameTestSupport.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/core/EventHandler.h"
#include "src/core/LayerManager.h"
#include "src/core/ObjectPool.h"
#include "src/items/Inventory.h"
#include "src/items/Item.h"
#include "src/items/ItemSlot.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/FirstPersonObjects.h"
#include "src/weapons/ItemAbilities.h"
#include "src/weapons/ShootableWeapon.h"
#include "src/weapons/ShootableWeaponModel.h"
#include "src/ui/UIKillFeed.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

#include <string>
#include <vector>

using namespace Controller;
using namespace Controller::Character;
using namespace Controller::Items;
using namespace Controller::Items::Weapons;
using Abilities::EquipUnequip;
using Abilities::Reload;
using Abilities::Use;

namespace {

// Writes down the events it hears ("+0 held": slot 0 equipped while the handler holds it).
class Recorder : public Engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    CharacterItemHandler* handler = nullptr;
    void OnEquip(std::shared_ptr<Item> /*item*/, ActionItem* action, int slot, bool equipped)
    {
        log->push_back(std::string(equipped ? "+" : "-") + std::to_string(slot) +
                       (handler->HeldActionItem(slot) == action ? " held" : " gone"));
    }
    void OnDamage(DamageData /*damage*/) { log->push_back(GetSceneObject().GetName()); }
};

class WeaponsTest : public GameTest::GameFixture {
protected:
    WeaponsTest()
    {
        Engine::AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
        Engine::SceneObject& floor = world.CreateObject("Floor");
        floor.GetTransform().SetPosition(Engine::Vec3(0, -0.5f, 0));
        floor.AddComponent<Engine::BoxCollider>().m_Size = Engine::Vec3(40, 1, 40);
        shooter = &MakeBot("Shooter", Engine::Vec3(0, 0, 0), 1);
        nearTarget = &MakeBot("Near", Engine::Vec3(0, 0, 4), 2);
        farTarget = &MakeBot("Far", Engine::Vec3(0, 0, 8), 3);
        StepFrames(30);   // land, and let the look source settle
        handler = shooter->ItemHandler();
        inventory = shooter->GetSceneObject().GetComponent<CharacterInventory>();
    }
    ~WeaponsTest() override
    {
        Corekit::EventHandler::Clear();
        Engine::AssetStore::SetMainRoot(GameTest::FixtureRoot);
    }

    BaseCharacter& MakeBot(const char* name, const Engine::Vec3& at, int actorId)
    {
        Engine::SceneObject& o = world.Instantiate(Engine::AssetStore::Main().LoadTemplate("Characters/Bot")->GetRoot());
        o.SetName(name);
        auto* character = o.GetComponent<BaseCharacter>();
        character->PlaceAt(at, Engine::Math::Identity);
        character->Initialize(actorId);
        const Engine::Template* skin = Engine::AssetStore::Main().LoadTemplate("Skins/Models/RedTrooper");
        Engine::SceneObject& model = world.Instantiate(skin->GetRoot());
        character->SkinHandler()->SetSkin(model.GetComponent<CharacterSkin>());
        return *character;
    }

    // The inventory stack of a weapon model ("Weapons/Rifle"), added if missing.
    std::shared_ptr<Item> Stack(const char* model)
    {
        const auto* m = Engine::AssetStore::Main().Load<ItemModel>(model);
        if (!inventory->HasItem(m)) {
            inventory->TryAddItem(m, 1);
        }
        return inventory->TryGetItem(m);
    }
    ShootableWeapon* Held() const { return dynamic_cast<ShootableWeapon*>(handler->HeldActionItem(0)); }
    ShootableWeapon& Equip(const char* model)
    {
        EXPECT_TRUE(handler->EquipItem(Stack(model), 0)) << model;
        return *Held();
    }
    // Equips the model with `charged` rounds kept on its stack (put away and drawn again).
    ShootableWeapon& Draw(const char* model, int charged)
    {
        Equip(model).InventoryItem()->ChangeCharged(charged);
        handler->UnequipItem(0, true, false);
        StepFrames(30);
        return Equip(model);
    }
    template <typename T>
    T* Ability() const
    {
        return shooter->Abilities()->GetAbility<T>();
    }
    // Steps until the weapon can fire again.
    void Ready(const ShootableWeapon& weapon)
    {
        ASSERT_TRUE(StepUntil([&] { return weapon.CanUse(); }, 300));
    }

    BaseCharacter* shooter = nullptr;
    BaseCharacter* nearTarget = nullptr;
    BaseCharacter* farTarget = nullptr;
    CharacterItemHandler* handler = nullptr;
    CharacterInventory* inventory = nullptr;
};

TEST_F(WeaponsTest, EquipDelayAndRefusals)
{
    struct Case {
        const char* what;
        float secondsBetween;
        const char* second;
        int slot;
        bool succeeds;
    };
    const Case cases[] = {
        {"within the equip delay", 0.2f, "Weapons/Pistol", 0, false},
        {"after the equip delay", 0.4f, "Weapons/Pistol", 0, true},
        {"the model already held", 0.4f, "Weapons/Rifle", 0, false},
        {"a slot that does not exist", 0.4f, "Weapons/Pistol", 5, false},
        {"a negative slot", 0.4f, "Weapons/Pistol", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handler->UnequipItem(0, true, false);
        StepFrames(30);
        ASSERT_TRUE(handler->EquipItem(Stack("Weapons/Rifle"), 0));
        const ActionItem* first = handler->HeldActionItem(0);
        StepFrames(static_cast<int>(c.secondsBetween * 60.0f));
        Engine::Log::ScopedCapture log;
        EXPECT_EQ(handler->EquipItem(Stack(c.second), c.slot), c.succeeds);
        const ActionItem* now = handler->HeldActionItem(0);
        if (c.succeeds) {
            EXPECT_NE(now, first);
            EXPECT_EQ(now->Model(), Stack(c.second)->Model());
        } else {
            EXPECT_EQ(now, first) << "a refusal leaves what is held";
        }
    }
}

TEST_F(WeaponsTest, UnequipRaisesEquippedThenUnequippedWhileTheSlotStillHoldsIt)
{
    std::vector<std::string> seen;
    auto& recorder = shooter->GetSceneObject().AddComponent<Recorder>();
    recorder.log = &seen;
    recorder.handler = handler;
    Corekit::Subscriptions subs;
    subs.Add(shooter->GetSceneObject(), CharacterEvents::OnCharacterEquipedUnequipedItem, Corekit::Bind<&Recorder::OnEquip>(&recorder));
    Equip("Weapons/Rifle");
    Engine::SceneObject& clone = Held()->GetSceneObject();
    EXPECT_TRUE(handler->UnequipItem(0, false, false));
    EXPECT_FALSE(handler->UnequipItem(0, false, false)) << "nothing left to put away";
    EXPECT_EQ(seen, (std::vector<std::string>{"+0 held", "-0 held"}));
    const Engine::Ref<Engine::SceneObject> ref(&clone);
    StepFrames(1);
    EXPECT_EQ(ref.Get(), nullptr) << "the clone is destroyed";
}

TEST_F(WeaponsTest, PerspectiveSwitchMovesHeldItemsBetweenSkinAndArms)
{
    ShootableWeapon& weapon = Equip("Weapons/Rifle");
    Engine::SceneObject& item = weapon.GetSceneObject();
    // The bot template has no first-person arms: give the handler a pair of its own.
    Engine::SceneObject& arms = world.CreateObject("Arms", &shooter->GetTransform());
    arms.AddComponent<FirstPersonObjects>();
    world.CreateObject("Slot0", &arms.GetTransform()).AddComponent<ItemSlot>();
    Engine::SceneObject& skin = shooter->SkinHandler()->CurrentSkin()->GetSceneObject();
    // Rebuild the handler's slot maps the way a new skin does.
    handler->OnCreate();
    handler->OnCharacterSkinChanged(shooter->SkinHandler()->CurrentSkin());

    struct Case {
        bool firstPerson;
        int layer;
        bool underArms;
    };
    for (const Case c : {Case{true, Utils::LayerManager::OverlayLayer, true}, Case{false, Utils::LayerManager::DefaultLayer, false}}) {
        SCOPED_TRACE(c.firstPerson ? "first person" : "third person");
        Corekit::EventHandler::Execute(shooter->GetSceneObject(), CharacterEvents::OnPerspectiveChanged, c.firstPerson);
        EXPECT_EQ(item.GetLayer(), c.layer);
        EXPECT_EQ(item.GetTransform().GetChild(0)->GetSceneObject().GetLayer(), c.layer) << "children follow";
        EXPECT_EQ(item.GetTransform().IsChildOf(arms.GetTransform()), c.underArms);
        EXPECT_EQ(item.GetTransform().IsChildOf(skin.GetTransform()), !c.underArms);
    }
}

TEST_F(WeaponsTest, OneTriggerPullThroughTheUseAbility)
{
    ShootableWeapon& weapon = Equip("Weapons/Rifle");
    Use* use = Ability<Use>();
    ASSERT_TRUE(shooter->Abilities()->TryStartAbility(use, false));
    const double shot = Engine::Time::Now();
    EXPECT_TRUE(weapon.IsFiring());
    EXPECT_FALSE(handler->UnequipItem(0, false, false)) << "a firing weapon refuses to be put away";
    EXPECT_FALSE(shooter->Abilities()->TryStartAbility(use, false)) << "no second shot while firing";
    ASSERT_TRUE(StepUntil([&] { return !weapon.IsFiring(); }, 120));
    const double free = Engine::Time::Now() - shot;
    // The rifle's use completes after 0.1 s; the firing flag clears one frame later.
    EXPECT_GE(free, 0.1 - 1e-6);
    EXPECT_LE(free, 0.1 + 2.5 * GameTest::Frame);
    EXPECT_EQ(weapon.ClipRemaining(), 29);
    StepFrames(3);
    EXPECT_FALSE(use->IsActive()) << "stops once nothing is in use";
}

TEST_F(WeaponsTest, ARayHitsBothTargetsNearerFirstAndNeverTheShooter)
{
    std::vector<std::string> hits;
    Corekit::Subscriptions subs;
    for (BaseCharacter* c : {shooter, nearTarget, farTarget}) {
        auto& recorder = c->GetSceneObject().AddComponent<Recorder>();
        recorder.log = &hits;
        subs.Add(c->GetSceneObject(), CharacterEvents::OnCharacterDamage, Corekit::Bind<&Recorder::OnDamage>(&recorder));
    }
    ShootableWeapon& weapon = Equip("Weapons/Marksman");
    weapon.Use();
    EXPECT_EQ(hits, (std::vector<std::string>{"Near", "Far"}));
    EXPECT_EQ(shooter->Health()->CurrentHealth(), 100);
    EXPECT_LT(nearTarget->Health()->CurrentHealth(), 100);
    EXPECT_EQ(nearTarget->Health()->CurrentHealth(), farTarget->Health()->CurrentHealth()) << "one hit each";
}

TEST_F(WeaponsTest, SpreadDeviatesRaysOnlyWhenAboveZero)
{
    // Shotgun pellets at a target 8 m away (the nearer one lets them through unharmed): with no
    // spread every pellet lands on the line; with a wide one some miss.
    auto damageOfOnePull = [&](float spread) {
        handler->UnequipItem(0, true, false);
        inventory->ClearItems();
        StepFrames(30);
        ShootableWeapon& weapon = Equip("Weapons/Shotgun");
        auto* model = const_cast<ShootableWeaponModel*>(weapon.ShootableModel());
        const float authored = model->m_Spread;
        model->m_Spread = spread;
        farTarget->Health()->Revive();
        nearTarget->Health()->SetInvincible(true);
        weapon.Use();
        model->m_Spread = authored;
        EXPECT_EQ(weapon.ClipRemaining(), model->ClipSize() - 1) << "one round per pull";
        return farTarget->Health()->MaxHealth() - farTarget->Health()->CurrentHealth();
    };
    const int straight = damageOfOnePull(0.0f);
    const int pellet = damageOfOnePull(0.0f) / 6;
    EXPECT_EQ(straight, 6 * pellet);
    EXPECT_GT(pellet, 0);
    EXPECT_LT(damageOfOnePull(360.0f), straight) << "a wide spread scatters pellets off the target";
}

TEST_F(WeaponsTest, ReloadsFullAndSingleWithAndWithoutAmmunition)
{
    const ItemModel* ammo = Engine::AssetStore::Main().Load<ItemModel>("Weapons/Pistol");   // any other kind will do
    struct Case {
        const char* weapon;
        int clipBefore;
        int ammoHeld;   // -1: the model draws on no ammunition
        int clipAfter;
        int ammoAfter;
        int completions;
    };
    const Case cases[] = {
        {"Weapons/Rifle", 3, -1, 30, -1, 1},      // unlimited reserve fills the clip
        {"Weapons/Rifle", 3, 4, 7, 0, 1},         // the reserve is all there is
        {"Weapons/Rifle", 3, 40, 30, 13, 1},
        {"Weapons/Shotgun", 2, -1, 6, -1, 4},     // one round per reload, repeated
        {"Weapons/Shotgun", 2, 1, 3, 0, 1},
        {"Weapons/Rifle", 3, 0, 3, 0, 0},         // nothing to reload with
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " clip " + std::to_string(c.clipBefore) + " ammo " + std::to_string(c.ammoHeld));
        handler->UnequipItem(0, true, false);
        inventory->ClearItems();
        StepFrames(30);
        ShootableWeapon& weapon = Equip(c.weapon);
        auto* model = const_cast<ShootableWeaponModel*>(weapon.ShootableModel());
        model->m_ConsumableModel = c.ammoHeld >= 0 ? Engine::AssetRef<ItemModel>(ammo) : Engine::AssetRef<ItemModel>();
        if (c.ammoHeld > 0) {
            inventory->AddItem(ammo, c.ammoHeld);
        }
        weapon.InventoryItem()->ChangeCharged(c.clipBefore);
        handler->UnequipItem(0, true, false);
        StepFrames(30);
        ShootableWeapon& drawn = Equip(c.weapon);
        ASSERT_EQ(drawn.ClipRemaining(), c.clipBefore) << "the clip lives on the stack";
        Reload* reload = Ability<Reload>();
        const bool started = shooter->Abilities()->TryStartAbility(reload, false);
        int completions = 0;
        while (drawn.IsReloading() && completions < 10) {
            Corekit::EventHandler::Execute(shooter->GetSceneObject(), AnimatorEvents::OnAnimatorItemReloadComplete);
            ++completions;
        }
        model->m_ConsumableModel = {};
        EXPECT_TRUE(started) << "the start only asks whether the clip can take more";
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(drawn.ClipRemaining(), c.clipAfter);
        EXPECT_EQ(drawn.InventoryItem()->Charged(), c.clipAfter);
        if (c.ammoAfter >= 0) {
            EXPECT_EQ(inventory->GetItemModelCount(ammo), c.ammoAfter);
        }
        shooter->Abilities()->TryStopAbility(reload, true);
    }
}

TEST_F(WeaponsTest, AReloadEndsOnItsTimerWithoutAnAnimationEvent)
{
    ShootableWeapon& drawn = Draw("Weapons/Rifle", 1);
    drawn.Use();   // the last round: the reload request follows one frame after the use ends
    ASSERT_TRUE(StepUntil([&] { return drawn.IsReloading(); }, 60));
    const double start = Engine::Time::Now();
    ASSERT_TRUE(StepUntil([&] { return !drawn.IsReloading(); }, 300));
    EXPECT_NEAR(Engine::Time::Now() - start, drawn.ShootableModel()->ReloadDuration(), 2 * GameTest::Frame);
    EXPECT_EQ(drawn.ClipRemaining(), 30);
}

TEST_F(WeaponsTest, PuttingTheWeaponAwayOrANewRequestAbandonsAReload)
{
    ShootableWeapon& drawn = Draw("Weapons/Rifle", 5);
    Reload* reload = Ability<Reload>();
    ASSERT_TRUE(shooter->Abilities()->TryStartAbility(reload, false));
    ASSERT_TRUE(drawn.IsReloading());
    // The same weapon asking again is ignored; the reload goes on.
    drawn.RequestReload(false);
    EXPECT_TRUE(drawn.IsReloading());
    // Put away mid-reload: the clip keeps its count and the ability can stop.
    ASSERT_TRUE(handler->UnequipItem(0, false, false));
    StepFrames(2);
    EXPECT_FALSE(reload->IsActive());
    StepFrames(30);
    EXPECT_EQ(Equip("Weapons/Rifle").ClipRemaining(), 5);
}

// What the bus carried, as "Scope:Event", for the events of a fight.
void RecordFight(const Corekit::RaiseRecord& raise, void* user)
{
    for (std::string_view name : {"OnCharacterDamage", "OnCharacterOriginateDamage", "OnCharacterDeath"}) {
        if (raise.name == name && raise.scope) {
            static_cast<std::vector<std::string>*>(user)->push_back(raise.scope->GetName() + ":" + std::string(name));
        }
    }
}

TEST_F(WeaponsTest, FiringAtAnIdleBotUntilItDiesRaisesTheFightInOrderAndAKillFeedLine)
{
    // Only the near bot stands in the line of fire.
    farTarget->PlaceAt(Engine::Vec3(10, 0, 0), Engine::Math::Identity);
    shooter->SetNickname("Ace");
    nearTarget->SetNickname("Dummy");
    Engine::RectTransform& feedObject = Engine::UiObjects::Create(world, "KillFeed");
    Engine::RectTransform& lines = Engine::UiObjects::Create(world, "Lines", &feedObject);
    auto& feed = feedObject.GetSceneObject().AddComponent<UI::UIKillFeed>();
    feed.m_Content = &lines;
    feed.m_ItemTemplate = Engine::AssetStore::Main().LoadTemplate("UI/KillFeedItem");
    StepFrames(2);

    std::vector<std::string> seen;
    Corekit::EventHandler::SetRaiseObserver(&RecordFight, &seen);
    ShootableWeapon& weapon = Equip("Weapons/Rifle");
    int pulls = 0;
    while (nearTarget->Health()->IsAlive() && pulls < 20) {
        Ready(weapon);
        ASSERT_TRUE(shooter->Abilities()->TryStartAbility(Ability<Use>(), false));
        ++pulls;
    }
    Corekit::EventHandler::SetRaiseObserver(nullptr);

    ASSERT_FALSE(nearTarget->Health()->IsAlive());
    // A bot deals 0.6 of the rifle's 15, rounded up: 9 a round against 100 health.
    EXPECT_EQ(pulls, 12);
    std::vector<std::string> expected;
    for (int i = 0; i < pulls; ++i) {
        expected.push_back("Near:OnCharacterDamage");
        expected.push_back("Shooter:OnCharacterOriginateDamage");
    }
    // The killing hit raises the death first, then its damage.
    expected.insert(expected.end() - 2, "Near:OnCharacterDeath");
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(shooter->Health()->CurrentHealth(), 100);

    ASSERT_EQ(lines.GetChildCount(), 1);
    const auto* line = lines.GetChild(0)->GetSceneObject().GetComponent<UI::UIKillFeedItem>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_OriginatorOwnerTitle->GetText(), shooter->Nickname());
    EXPECT_EQ(line->m_TargetTitle->GetText(), nearTarget->Nickname());
}

TEST_F(WeaponsTest, APullFlashesAtTheMuzzleAndHolesOnlyStaticDefaultLayerScenery)
{
    // A crate 2 m ahead, before the near target; a ray meets it first when it is there.
    struct Case {
        const char* what;
        bool crate;
        int layer;
        bool moving;
        int holes;
    };
    const Case cases[] = {
        {"a static crate of the scenery", true, Utils::LayerManager::DefaultLayer, false, 1},
        {"a crate on another layer", true, Utils::LayerManager::PhysicsLayer, false, 0},
        {"a crate on a moving body", true, Utils::LayerManager::DefaultLayer, true, 0},
        {"characters only", false, 0, false, 0},
    };
    ShootableWeapon& weapon = Equip("Weapons/Marksman");   // no spread: every ray on the line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::SceneObject* crate = nullptr;
        if (c.crate) {
            crate = &world.CreateObject("Crate");
            crate->GetTransform().SetPosition(Engine::Vec3(0, 1.5f, 2));
            crate->SetLayer(c.layer);
            crate->AddComponent<Engine::BoxCollider>().m_Size = Engine::Vec3(1, 1, 0.2f);
            if (c.moving) {
                crate->AddComponent<Engine::PhysicsBody>().m_UseGravity = false;
            }
        }
        StepFrames(1);
        Ready(weapon);
        const std::size_t before = Corekit::ObjectPool::Instance()->HandedOutCount();
        weapon.Use();
        const std::size_t after = Corekit::ObjectPool::Instance()->HandedOutCount();
        EXPECT_EQ(after - before, 1u + static_cast<std::size_t>(c.holes)) << "one flash a pull";
        StepFrames(9 * 60);   // past every effect's lifetime
        EXPECT_EQ(Corekit::ObjectPool::Instance()->HandedOutCount(), before) << "the effects went back to the pool";
        if (crate) {
            world.DestroyImmediate(*crate);
        }
        nearTarget->Health()->Revive();
        farTarget->Health()->Revive();
    }
    // Put away by force (a death, the round's end) while its flash still shows.
    const std::size_t before = Corekit::ObjectPool::Instance()->HandedOutCount();
    Ready(weapon);
    weapon.Use();
    ASSERT_TRUE(handler->UnequipItem(0, true, false));
    StepFrames(9 * 60);
    EXPECT_EQ(Corekit::ObjectPool::Instance()->HandedOutCount(), before) << "the flash went back all the same";
}

TEST_F(WeaponsTest, EveryWeaponSoundsFromASourceAtItsMuzzle)
{
    // The clips are the build's synthesized sounds; a misspelt name would play nothing.
    struct Case {
        const char* weapon;
        const char* fire;
        const char* reload;
    };
    const Case cases[] = {
        {"Weapons/Rifle", "Shot", "Reload"},
        {"Weapons/Shotgun", "ShotgunShot", "ShellInsert"},
        {"Weapons/Marksman", "Shot", "Reload"},
        {"Weapons/Pistol", "Shot", "Reload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        handler->UnequipItem(0, true, false);
        StepFrames(30);
        const ShootableWeaponProperties& p = Equip(c.weapon).m_Properties;
        ASSERT_NE(p.m_MuzzleFlashLocation.Get(), nullptr);
        EXPECT_NE(p.m_MuzzleFlashLocation->GetSceneObject().GetComponent<Engine::AudioSource>(), nullptr);
        EXPECT_EQ(p.m_FireSound.m_Clips.at(0).m_Name, c.fire);
        EXPECT_EQ(p.m_ReloadSound.m_Clips.at(0).m_Name, c.reload);
        for (const Engine::AudioClipSetSerializable* sounds : {&p.m_FireSound, &p.m_DryFireSound, &p.m_ReloadSound}) {
            EXPECT_NE(sounds->GetRandomClip(), nullptr) << sounds->m_Clips.at(0).m_Name;
        }
    }
}

} // namespace
