// Items in hand on a small physics scene: a floor and three bots from the real templates, each
// dressed in a skin so its item slots exist. The shooter stands at the origin facing +z; the
// two targets stand on its line of fire at 4 m and 8 m.
#include "../game/GameTestSupport.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/ik/IKRig.h"
#include "src/core/EventHandler.h"
#include "src/core/LayerManager.h"
#include "src/core/ObjectPool.h"
#include "src/items/Inventory.h"
#include "src/items/Item.h"
#include "src/items/ItemSlot.h"
#include "src/weapons/CharacterIK.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/PerspectiveItem.h"
#include "src/weapons/FirstPersonHands.h"
#include "src/weapons/FirstPersonObjects.h"
#include "src/weapons/ItemAbilities.h"
#include "src/weapons/ShootableWeapon.h"
#include "src/weapons/ShootableWeaponModel.h"
#include "src/weapons/ThirdPersonObject.h"
#include "src/ui/UIKillFeed.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/HumanBone.h"
#include "engine/animation/Rig.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Validator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/MeshRenderer.h"

#include <filesystem>
#include <fstream>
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
    // Both pointers are borrowed and must be set before an event arrives. `handler` is read in
    // OnEquip alone, so a recorder bound just to damage may leave it null. The vector is a local
    // of the test body while the component stays in the world, so no event may reach the recorder
    // after the body ends.
    std::vector<std::string>* log = nullptr;
    CharacterItemHandler* handler = nullptr;
    // Asks the handler what the slot holds at the moment the event runs. "held" therefore means
    // the event was raised while the slot was still filled with that very action, and "gone" that
    // the slot had already been emptied or refilled.
    void OnEquip(std::shared_ptr<Item> /*item*/, ActionItem* action, int slot, bool equipped)
    {
        log->push_back(std::string(equipped ? "+" : "-") + std::to_string(slot) +
                       (handler->HeldActionItem(slot) == action ? " held" : " gone"));
    }
    // Logs the object the recorder sits on, which is the one damaged. Several recorders can share
    // one vector, and its order is then the order of the hits.
    void OnDamage(DamageData /*damage*/) { log->push_back(GetSceneObject().GetName()); }
};

// Gives each test the dressed bots already settled on the floor, with the shooter's handler and
// inventory at hand. The helpers work on slot 0 and go through the inventory, because rounds in a
// clip are kept on the stack and survive a weapon being put away.
class WeaponsTest : public GameTest::GameFixture {
protected:
    WeaponsTest()
    {
        // The root is static state and MakeBot loads from it, so it has to change before the first
        // bot is made. The destructor puts the fixture root back for the tests that follow.
        Engine::AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
        Engine::SceneObject& floor = world.CreateObject("Floor");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height the bots are
        // placed at.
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
        // Runs before the base fixture is torn down. The event handler is static too, so
        // subscriptions left in it would carry over into the next test.
        Corekit::EventHandler::Clear();
        Engine::AssetStore::SetMainRoot(GameTest::FixtureRoot);
    }

    // Builds one bot in a fixed order: placed, initialized with its own actor id, then dressed. A
    // weapon can be equipped only after the skin is on, since the slots come with it.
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
        // Adds one item at most, so repeated calls return the same stack with whatever charge it
        // has. After ClearItems the next call starts a fresh stack.
        if (!inventory->HasItem(m)) {
            inventory->TryAddItem(m, 1);
        }
        return inventory->TryGetItem(m);
    }
    // Null when slot 0 is empty or holds something that is not a shootable weapon. Equip
    // dereferences the result, so it relies on the handler having accepted the item.
    ShootableWeapon* Held() const { return dynamic_cast<ShootableWeapon*>(handler->HeldActionItem(0)); }
    // The caller must be past the equip delay, or the handler refuses. The check is an EXPECT
    // because an ASSERT can't be used in a function that returns a value.
    ShootableWeapon& Equip(const char* model)
    {
        EXPECT_TRUE(handler->EquipItem(Stack(model), 0)) << model;
        return *Held();
    }
    // Equips the model with `charged` rounds kept on its stack (put away and drawn again).
    ShootableWeapon& Draw(const char* model, int charged)
    {
        // The count is written to the stack while the weapon is out. The clip is filled from the
        // stack when the weapon is drawn, which is why it goes away and comes back.
        Equip(model).InventoryItem()->ChangeCharged(charged);
        handler->UnequipItem(0, true, false);
        // Thirty frames are half a second, more than the equip delay, so the second Equip is
        // accepted.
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
        // Allows five seconds at 60 frames a second. A failed ASSERT here leaves this helper but
        // not the test that called it; the failure is still recorded.
        ASSERT_TRUE(StepUntil([&] { return weapon.CanUse(); }, 300));
    }

    BaseCharacter* shooter = nullptr;
    BaseCharacter* nearTarget = nullptr;
    BaseCharacter* farTarget = nullptr;
    CharacterItemHandler* handler = nullptr;
    CharacterInventory* inventory = nullptr;
};

// Each row starts from a freshly drawn rifle, waits, and asks for a second item. A refusal must
// leave the same action item in the slot.
TEST_F(WeaponsTest, EquipDelayAndRefusals)
{
    struct Case {
        const char* what;
        float secondsBetween;
        const char* second;
        int slot;
        bool succeeds;
    };
    // The waits come to 12 frames for 0.2 s and 24 for 0.4 s, so the delay is known to end
    // somewhere between them. The last three rows wait the longer time, which leaves the model or
    // the slot number as the reason for the refusal.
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
        // The rifle is still in the slot when the pistol is asked for, so the succeeding row also
        // shows that equipping over a held item needs no UnequipItem first.
        if (c.succeeds) {
            EXPECT_NE(now, first);
            EXPECT_EQ(now->Model(), Stack(c.second)->Model());
        } else {
            EXPECT_EQ(now, first) << "a refusal leaves what is held";
        }
    }
}

// One event reports both directions and its flag tells them apart. The exact list also shows that
// the second, refused call raises nothing.
TEST_F(WeaponsTest, UnequipRaisesEquippedThenUnequippedWhileTheSlotStillHoldsIt)
{
    std::vector<std::string> seen;
    auto& recorder = shooter->GetSceneObject().AddComponent<Recorder>();
    recorder.log = &seen;
    recorder.handler = handler;
    Corekit::Subscriptions subs;
    subs.Add(shooter->GetSceneObject(), CharacterEvents::OnCharacterEquipedUnequipedItem, Corekit::Bind<&Recorder::OnEquip>(&recorder));
    Equip("Weapons/Rifle");
    // Taken while the weapon is in the slot, because Held() gives null once it has been put away.
    Engine::SceneObject& clone = Held()->GetSceneObject();
    EXPECT_TRUE(handler->UnequipItem(0, false, false));
    EXPECT_FALSE(handler->UnequipItem(0, false, false)) << "nothing left to put away";
    EXPECT_EQ(seen, (std::vector<std::string>{"+0 held", "-0 held"}));
    // The reference reads null if its object is destroyed. The frame stepped next gives a deferred
    // destruction time to happen before the check.
    const Engine::Ref<Engine::SceneObject> ref(&clone);
    StepFrames(1);
    ASSERT_NE(ref.Get(), nullptr) << "the clone is parked, not destroyed";
    EXPECT_FALSE(clone.IsActiveInHierarchy());
    EXPECT_TRUE(clone.GetTransform().IsChildOf(shooter->GetTransform()));
    EXPECT_EQ(handler->ParkedCount(), 1);
}

TEST_F(WeaponsTest, AParkedWeaponComesBackAsNewAndIsTheOnlyCloneOfItsModel)
{
    // Put away mid-shot (its end still waiting a frame), the magazine in the other hand, and
    // drawn again in the same frame: everything a parked weapon could carry over.
    ShootableWeapon& used = Draw("Weapons/Rifle", 1);
    ShootableWeapon* const first = &used;
    StepFrames(30);   // past the equip delay
    used.Use();
    // Letting go of the trigger does not end the shot: the weapon counts as firing until its use
    // completes, which is the state wanted here.
    used.StopUse();
    ASSERT_TRUE(used.IsFiring());
    Engine::Transform* magazine = used.m_Properties.m_ReloadableClip.Get();
    ASSERT_NE(magazine, nullptr);
    // Recorded before the magazine is detached, since this is the parent it must have again after
    // the redraw.
    const Engine::Transform* magazineParent = magazine->GetParent();
    used.DetachAttachClip(true);
    // The second argument forces the weapon away. Without it a firing weapon stays in the slot.
    ASSERT_TRUE(handler->UnequipItem(0, true, false));
    EXPECT_FALSE(used.CanUse()) << "a parked weapon never fires";

    // No frame has passed since the weapon was parked, so whatever was still pending for it has to
    // be dropped by parking or equipping and cannot have run out by itself.
    ShootableWeapon& again = Equip("Weapons/Rifle");
    EXPECT_EQ(&again, first) << "the parked clone is reused";
    EXPECT_EQ(handler->ParkedCount(), 0);
    EXPECT_TRUE(again.GetSceneObject().IsActiveInHierarchy());
    EXPECT_FALSE(again.IsFiring());
    EXPECT_FALSE(again.IsReloading());
    EXPECT_EQ(again.ClipRemaining(), 30) << "an emptied stack is drawn full";
    EXPECT_EQ(magazine->GetParent(), magazineParent) << "the magazine is back on the weapon";
    EXPECT_TRUE(again.CanUse()) << "no wait left from the last holder's shot";
    again.Use();
    // Two frames are enough for an end left over from the old shot, due within a frame, to arrive.
    // The new use lasts 0.1 s, about six frames, so the weapon should still be firing.
    StepFrames(2);
    EXPECT_TRUE(again.IsFiring()) << "the old shot's end does not end the new one";
    EXPECT_EQ(again.ClipRemaining(), 29);

    // Another model is cloned beside it; the rifle waits parked.
    StepFrames(30);
    ShootableWeapon& pistol = Equip("Weapons/Pistol");
    EXPECT_NE(&pistol, first);
    EXPECT_EQ(handler->ParkedCount(), 1);
    // Waits out the equip delay again before swapping back to the rifle.
    StepFrames(30);
    EXPECT_EQ(&Equip("Weapons/Rifle"), first);
}

// Preparing makes a model's clone ahead of time and parks it, and the parked count tells where the
// clone is: 1 after preparing, 0 once it is equipped, and still 0 when the held model is prepared
// again.
TEST_F(WeaponsTest, APreparedWeaponIsTheOneEquippedAndSitsOnItsSlotAsAFreshClone)
{
    const auto* rifle = Engine::AssetStore::Main().Load<ItemModel>("Weapons/Rifle");
    handler->PrepareItem(*rifle);
    handler->PrepareItem(*rifle);
    EXPECT_EQ(handler->ParkedCount(), 1) << "one clone per model";
    ShootableWeapon& held = Equip("Weapons/Rifle");
    EXPECT_EQ(handler->ParkedCount(), 0) << "the prepared clone is taken, none is made";
    handler->PrepareItem(*rifle);
    EXPECT_EQ(handler->ParkedCount(), 0) << "a held model is prepared already";
    // Its components are created on the slot, after the handler read its placement.
    const PerspectiveItem* perspective = held.GetPerspectiveItem();
    ASSERT_NE(perspective, nullptr);
    // A prepared clone starts out parked away from the slot. Its parent and its local position
    // must both be set on equipping for it to sit in the hand.
    EXPECT_EQ(held.GetTransform().GetLocalPosition(), perspective->SpawnData().m_LocalSpawnPosition);
    EXPECT_EQ(held.GetTransform().GetParent(), handler->GetSpawnParent(0, rifle));
}

// The rifle is equipped before the arms exist, so the switch has to move an item that is already
// held. The second row goes back to third person and shows that each change is undone.
TEST_F(WeaponsTest, PerspectiveSwitchMovesHeldItemsBetweenSkinAndArms)
{
    ShootableWeapon& weapon = Equip("Weapons/Rifle");
    Engine::SceneObject& item = weapon.GetSceneObject();
    // The bot template has no first-person arms: give the handler a pair of its own.
    Engine::SceneObject& arms = world.CreateObject("Arms", &shooter->GetTransform());
    arms.AddComponent<FirstPersonObjects>();
    // The slot keeps its default settings, and the rifle held in slot 0 is expected to move under
    // it.
    world.CreateObject("Slot0", &arms.GetTransform()).AddComponent<ItemSlot>();
    Engine::SceneObject& skin = shooter->SkinHandler()->CurrentSkin()->GetSceneObject();
    // Rebuild the handler's slot maps the way a new skin does.
    handler->OnCreate();
    handler->OnCharacterSkinChanged(shooter->SkinHandler()->CurrentSkin());

    const auto* body = skin.GetComponent<ThirdPersonObject>();
    ASSERT_NE(body, nullptr);
    // A held item can hang under the skin as well, so this search could meet its renderer. The
    // first-person row tells the two apart, as it expects this one disabled and the item's
    // enabled.
    const auto* torso = skin.GetComponentInChildren<Engine::MeshRenderer>();
    const auto* itemRenderer = item.GetComponentInChildren<Engine::MeshRenderer>();
    ASSERT_NE(torso, nullptr);
    ASSERT_NE(itemRenderer, nullptr);

    struct Case {
        bool firstPerson;
        int layer;
        bool underArms;
    };
    for (const Case c : {Case{true, Utils::LayerManager::OverlayLayer, true}, Case{false, Utils::LayerManager::DefaultLayer, false}}) {
        SCOPED_TRACE(c.firstPerson ? "first person" : "third person");
        // The event is scoped to the shooter and its listeners run inside this call; the checks
        // below follow without a frame between.
        Corekit::EventHandler::Execute(shooter->GetSceneObject(), CharacterEvents::OnPerspectiveChanged, c.firstPerson);
        EXPECT_EQ(item.GetLayer(), c.layer);
        EXPECT_EQ(item.GetTransform().GetChild(0)->GetSceneObject().GetLayer(), c.layer) << "children follow";
        EXPECT_EQ(item.GetTransform().IsChildOf(arms.GetTransform()), c.underArms);
        EXPECT_EQ(item.GetTransform().IsChildOf(skin.GetTransform()), !c.underArms);
        EXPECT_EQ(body->IsBodyShown(), !c.firstPerson);
        EXPECT_EQ(torso->IsEnabled(), !c.firstPerson) << "the body hides from its own camera";
        EXPECT_TRUE(itemRenderer->IsEnabled()) << "the held item shows in both";
    }
}

// Goes through the ability system, as a player's trigger would, where most other tests call the
// weapon directly. While the shot lasts, both an unforced unequip and a second start are refused.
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
    // 0.1 s is six frames and the flag takes one more. The bound of about 0.142 s, or eight and a
    // half frames, leaves room for one extra. The tiny margin on the lower bound absorbs rounding
    // in the clock.
    EXPECT_LE(free, 0.1 + 2.5 * GameTest::Frame);
    EXPECT_EQ(weapon.ClipRemaining(), 29);
    // Gives the ability a few frames to notice that the weapon has finished.
    StepFrames(3);
    EXPECT_FALSE(use->IsActive()) << "stops once nothing is in use";
}

// The three recorders share one list, so a single comparison covers who was hit, in what order and
// how often. An entry for the shooter would break it.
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
    // Read straight after Use() with no frame stepped, since the ray and its damage are done
    // inside that call.
    EXPECT_EQ(hits, (std::vector<std::string>{"Near", "Far"}));
    EXPECT_EQ(shooter->Health()->CurrentHealth(), 100);
    EXPECT_LT(nearTarget->Health()->CurrentHealth(), 100);
    // Equal health also shows that the ray loses no damage on its way through the first target or
    // over the extra 4 m.
    EXPECT_EQ(nearTarget->Health()->CurrentHealth(), farTarget->Health()->CurrentHealth()) << "one hit each";
}

// Compares the damage of whole pulls. Pellets are not counted one by one, and the wide spread is
// random, so it is only expected to do less than the straight pull.
TEST_F(WeaponsTest, SpreadDeviatesRaysOnlyWhenAboveZero)
{
    // Shotgun pellets at a target 8 m away (the nearer one lets them through unharmed): with no
    // spread every pellet lands on the line; with a wide one some miss.
    auto damageOfOnePull = [&](float spread) {
        // The weapon leaves the slot before its stack is cleared. The new stack then gives each
        // pull a full clip, which the round count below depends on.
        handler->UnequipItem(0, true, false);
        inventory->ClearItems();
        StepFrames(30);
        ShootableWeapon& weapon = Equip("Weapons/Shotgun");
        // The model is a shared asset, so a changed spread would reach every weapon that uses it.
        // It is put back right after Use(), which is late enough because the rays are cast inside
        // that call.
        auto* model = const_cast<ShootableWeaponModel*>(weapon.ShootableModel());
        const float authored = model->m_Spread;
        model->m_Spread = spread;
        // Back to full health, so that what is missing afterwards is the damage of this pull
        // alone.
        farTarget->Health()->Revive();
        nearTarget->Health()->SetInvincible(true);
        weapon.Use();
        model->m_Spread = authored;
        EXPECT_EQ(weapon.ClipRemaining(), model->ClipSize() - 1) << "one round per pull";
        return farTarget->Health()->MaxHealth() - farTarget->Health()->CurrentHealth();
    };
    const int straight = damageOfOnePull(0.0f);
    // A second straight pull, split over six pellets with integer division. The check below holds
    // only if both pulls agree and the total divides evenly: a total of 47 would give 7 a pellet
    // and 42 in all, and fail.
    const int pellet = damageOfOnePull(0.0f) / 6;
    EXPECT_EQ(straight, 6 * pellet);
    EXPECT_GT(pellet, 0);
    EXPECT_LT(damageOfOnePull(360.0f), straight) << "a wide spread scatters pellets off the target";
}

// Completion events are raised by hand with no frame between them, so the reload timer plays no
// part and each event loads what one reload can.
TEST_F(WeaponsTest, ReloadsFullAndSingleWithAndWithoutAmmunition)
{
    const ItemModel* ammo = Engine::AssetStore::Main().Load<ItemModel>("Weapons/Pistol");   // any other kind will do
    struct Case {
        const char* weapon;
        int clipBefore;
        // 0 and -1 are different cases: 0 names an ammunition model the inventory has none of,
        // while -1 leaves the model without one, which means an unlimited reserve.
        int ammoHeld;   // -1: the model draws on no ammunition
        int clipAfter;
        int ammoAfter;
        int completions;
    };
    // The rifle holds 30, so from 3 it wants 27: a reserve of 4 gives 7 and leaves 0, and a
    // reserve of 40 fills it and leaves 13. The shotgun holds 6 and loads singly, so from 2 it
    // takes four completions, or one when a single round is in reserve.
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
        // Changes the shared model asset for this row. It is cleared again after the reload so
        // that the weapon draws on no ammunition outside this row.
        model->m_ConsumableModel = c.ammoHeld >= 0 ? Engine::AssetRef<ItemModel>(ammo) : Engine::AssetRef<ItemModel>();
        if (c.ammoHeld > 0) {
            inventory->AddItem(ammo, c.ammoHeld);
        }
        // The starting count goes through the stack: written, put away, then read back when the
        // weapon is drawn.
        weapon.InventoryItem()->ChangeCharged(c.clipBefore);
        handler->UnequipItem(0, true, false);
        StepFrames(30);
        ShootableWeapon& drawn = Equip(c.weapon);
        ASSERT_EQ(drawn.ClipRemaining(), c.clipBefore) << "the clip lives on the stack";
        Reload* reload = Ability<Reload>();
        const bool started = shooter->Abilities()->TryStartAbility(reload, false);
        int completions = 0;
        // The limit keeps a reload that does not finish from hanging the run. The largest expected
        // count is 4, so reaching 10 shows up as a mismatch below.
        while (drawn.IsReloading() && completions < 10) {
            Corekit::EventHandler::Execute(shooter->GetSceneObject(), AnimatorEvents::OnAnimatorItemReloadComplete);
            ++completions;
        }
        model->m_ConsumableModel = {};
        EXPECT_TRUE(started) << "the start only asks whether the clip can take more";
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(drawn.ClipRemaining(), c.clipAfter);
        // The weapon's clip and the stack's charge must agree after the reload, or the next draw
        // would bring back the old count.
        EXPECT_EQ(drawn.InventoryItem()->Charged(), c.clipAfter);
        if (c.ammoAfter >= 0) {
            EXPECT_EQ(inventory->GetItemModelCount(ammo), c.ammoAfter);
        }
        // No frame has passed in which the ability could stop by itself, and the next row needs to
        // start it anew.
        shooter->Abilities()->TryStopAbility(reload, true);
    }
}

// Nothing here starts the reload or raises its completion: the empty clip asks for it and the
// timer finishes it.
TEST_F(WeaponsTest, AReloadEndsOnItsTimerWithoutAnAnimationEvent)
{
    ShootableWeapon& drawn = Draw("Weapons/Rifle", 1);
    drawn.Use();   // the last round: the reload request follows one frame after the use ends
    ASSERT_TRUE(StepUntil([&] { return drawn.IsReloading(); }, 60));
    const double start = Engine::Time::Now();
    ASSERT_TRUE(StepUntil([&] { return !drawn.IsReloading(); }, 300));
    // Two frames of tolerance, because both ends are seen only when a frame is stepped.
    EXPECT_NEAR(Engine::Time::Now() - start, drawn.ShootableModel()->ReloadDuration(), 2 * GameTest::Frame);
    EXPECT_EQ(drawn.ClipRemaining(), 30);
}

// Rounds are added when a reload completes, so one broken off halfway must leave the clip as it
// was.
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
    // The count is read from the stack by a new draw, so the 5 rounds must have been kept there
    // too.
    EXPECT_EQ(Equip("Weapons/Rifle").ClipRemaining(), 5);
}

// What the bus carried, as "Scope:Event", for the events of a fight.
void RecordFight(const Corekit::RaiseRecord& raise, void* user)
{
    // The observer is called for raises of many kinds, and those without a scope have no object to
    // name. `user` must be the string vector handed over with SetRaiseObserver, as the cast relies
    // on it.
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
    // The nicknames are what the kill feed line is compared with at the end.
    shooter->SetNickname("Ace");
    nearTarget->SetNickname("Dummy");
    Engine::RectTransform& feedObject = Engine::UiObjects::Create(world, "KillFeed");
    Engine::RectTransform& lines = Engine::UiObjects::Create(world, "Lines", &feedObject);
    auto& feed = feedObject.GetSceneObject().AddComponent<UI::UIKillFeed>();
    // The feed is wired by hand and given two frames before the first shot, so that it is
    // listening when the death is raised.
    feed.m_Content = &lines;
    feed.m_ItemTemplate = Engine::AssetStore::Main().LoadTemplate("UI/KillFeedItem");
    StepFrames(2);

    std::vector<std::string> seen;
    Corekit::EventHandler::SetRaiseObserver(&RecordFight, &seen);
    ShootableWeapon& weapon = Equip("Weapons/Rifle");
    int pulls = 0;
    // The cap ends the loop if damage stops arriving. Each round waits until the weapon can fire,
    // so every start of the ability is a real shot.
    while (nearTarget->Health()->IsAlive() && pulls < 20) {
        Ready(weapon);
        ASSERT_TRUE(shooter->Abilities()->TryStartAbility(Ability<Use>(), false));
        ++pulls;
    }
    // The observer is static and points at a local vector, so it must not stay installed after
    // this test.
    Corekit::EventHandler::SetRaiseObserver(nullptr);

    ASSERT_FALSE(nearTarget->Health()->IsAlive());
    // A bot deals half of the rifle's 15, rounded up: 8 a round against 100 health.
    EXPECT_EQ(pulls, 13);
    std::vector<std::string> expected;
    for (int i = 0; i < pulls; ++i) {
        expected.push_back("Near:OnCharacterDamage");
        expected.push_back("Shooter:OnCharacterOriginateDamage");
    }
    // The killing hit raises the death first, then its damage.
    expected.insert(expected.end() - 2, "Near:OnCharacterDeath");
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(shooter->Health()->CurrentHealth(), 100);

    // One line for the whole fight: the twelve hits that did not kill add none.
    ASSERT_EQ(lines.GetChildCount(), 1);
    const auto* line = lines.GetChild(0)->GetSceneObject().GetComponent<UI::UIKillFeedItem>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_OriginatorOwnerTitle->GetText(), shooter->Nickname());
    EXPECT_EQ(line->m_TargetTitle->GetText(), nearTarget->Nickname());
}

// Counts effects by how many objects the pool has handed out. The flash is one per pull and each
// hole one more, so two crates give three.
TEST_F(WeaponsTest, APullFlashesAtTheMuzzleAndHolesEveryDefaultLayerSceneryHit)
{
    // Crates 2 m (and 3 m) ahead, before the near target; the ray goes on through them.
    struct Case {
        const char* what;
        int crates;
        int layer;
        bool moving;
        int holes;
    };
    // The default layer decides, whether or not the crate has a physics body. Characters take no
    // holes, so the last row leaves just the flash, and its layer value goes unused.
    const Case cases[] = {
        {"a static crate of the scenery", 1, Utils::LayerManager::DefaultLayer, false, 1},
        {"two crates along the ray", 2, Utils::LayerManager::DefaultLayer, false, 2},
        {"a crate on another layer", 1, Utils::LayerManager::PhysicsLayer, false, 0},
        {"a crate on a body of the default layer", 1, Utils::LayerManager::DefaultLayer, true, 1},
        {"characters only", 0, 0, false, 0},
    };
    ShootableWeapon& weapon = Equip("Weapons/Marksman");   // no spread: every ray on the line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Engine::SceneObject*> crates;
        for (int i = 0; i < c.crates; ++i) {
            Engine::SceneObject* crate = &world.CreateObject("Crate");
            // A crate 1 high centred at 1.5 spans heights 1 to 2 across the line of fire. Being
            // 0.2 thick and 1 m apart, two crates stay separate hits.
            crate->GetTransform().SetPosition(Engine::Vec3(0, 1.5f, 2.0f + static_cast<float>(i)));
            crate->SetLayer(c.layer);
            crate->AddComponent<Engine::BoxCollider>().m_Size = Engine::Vec3(1, 1, 0.2f);
            if (c.moving) {
                // Without gravity the crate stays in the line of fire and does not drop to the
                // floor.
                crate->AddComponent<Engine::PhysicsBody>().m_UseGravity = false;
            }
            crates.push_back(crate);
        }
        StepFrames(1);
        Ready(weapon);
        // The pool is a singleton and may already have objects out, so the counts are compared
        // with this one and not with zero.
        const std::size_t before = Corekit::ObjectPool::Instance()->HandedOutCount();
        weapon.Use();
        const std::size_t after = Corekit::ObjectPool::Instance()->HandedOutCount();
        EXPECT_EQ(after - before, 1u + static_cast<std::size_t>(c.holes)) << "one flash a pull";
        StepFrames(9 * 60);   // past every effect's lifetime
        EXPECT_EQ(Corekit::ObjectPool::Instance()->HandedOutCount(), before) << "the effects went back to the pool";
        for (Engine::SceneObject* crate : crates) {
            world.DestroyImmediate(*crate);
        }
        // The ray passes through the crates and reaches both targets on every row. Reviving them
        // keeps the damage from adding up until one dies.
        nearTarget->Health()->Revive();
        farTarget->Health()->Revive();
    }
    // Put away by force (a death, the round's end) while its flash still shows.
    const std::size_t before = Corekit::ObjectPool::Instance()->HandedOutCount();
    Ready(weapon);
    weapon.Use();
    // Forced, because the weapon is still firing. The flash has to find its way back to the pool
    // although its weapon has been parked.
    ASSERT_TRUE(handler->UnequipItem(0, true, false));
    StepFrames(9 * 60);
    EXPECT_EQ(Corekit::ObjectPool::Instance()->HandedOutCount(), before) << "the flash went back all the same";
}

// Checks the link from each weapon to its sounds in three steps: a source at the muzzle, the
// expected clip names, and clips that can really be loaded.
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
        // at() throws when the set is empty, so a weapon without a clip fails here and nothing is
        // read out of bounds.
        EXPECT_EQ(p.m_FireSound.m_Clips.at(0).m_Name, c.fire);
        EXPECT_EQ(p.m_ReloadSound.m_Clips.at(0).m_Name, c.reload);
        // The dry-fire sound has no name in the table; it is only required to resolve to a clip.
        for (const Engine::AudioClipSetSerializable* sounds : {&p.m_FireSound, &p.m_DryFireSound, &p.m_ReloadSound}) {
            EXPECT_NE(sounds->GetRandomClip(), nullptr) << sounds->m_Clips.at(0).m_Name;
        }
    }
}

} // namespace

// Follows the weight of the hands rig through requests made in the middle of a fade, then through
// a real shot that turns the rig on and off by itself.
TEST_F(WeaponsTest, HandsIKFadesIn015SecondsAndANewRequestStartsWhereTheOldOneWas)
{
    ShootableWeapon& weapon = Equip("Weapons/Rifle");
    HandsIKRig* rig = shooter->CharacterIK()->HandsRig();
    ASSERT_NE(rig, nullptr);
    EXPECT_FLOAT_EQ(rig->Weight(), 0.0f) << "equipping leaves the hands animated";
    // 0.15 s is nine frames; each row asks for a weight, steps, and reads the layer.
    struct Step {
        const char* what;
        bool enable;
        int frames;
        float weight;
    };
    // Three of nine frames reach 1/3. Fading out from there loses 1/27 a frame, so three more
    // leave 1/3 - 1/9 = 2/9. Six frames would finish that fade, and the nine stepped also show
    // that the weight stops at 0.
    const Step steps[] = {
        {"a third of the way in", true, 3, 1.0f / 3.0f},
        {"replaced mid-fade: out from 1/3", false, 3, 1.0f / 3.0f - 1.0f / 9.0f},
        {"to the end of the new fade", false, 9, 0.0f},
        {"fully in", true, 9, 1.0f},
        {"and it stays there", true, 30, 1.0f},
    };
    bool asked = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A request is made when the direction changes, and once at the start. Repeating it would
        // begin a new fade from the current weight, and the rows that carry on an earlier fade
        // would measure the wrong thing.
        if (!asked || s.enable != (rig->TargetWeight() > 0.5f)) {
            shooter->CharacterIK()->SetHandsIKEnabled(s.enable);
            asked = true;
        }
        StepFrames(s.frames);
        EXPECT_NEAR(rig->Weight(), s.weight, 1e-4f);
    }
    shooter->CharacterIK()->SetHandsIKEnabled(false);
    // Nine frames for the fade and one to spare, so the shot starts with the hands fully animated.
    StepFrames(10);
    // A shot turns the hands on; its reset, ResetFireDelay after the use ends, turns them off.
    Ready(weapon);
    weapon.Use();
    EXPECT_FLOAT_EQ(rig->TargetWeight(), 1.0f);
    // The target weight is set in one go while the weight itself fades, so an exact comparison
    // with 0 works.
    ASSERT_TRUE(StepUntil([&] { return rig->TargetWeight() == 0.0f; }, 120));
    EXPECT_FALSE(weapon.IsFiring());
}

// Checks the goals first, then the solved pose, and last that the rig survives the loss of the
// model it was bound to.
TEST_F(WeaponsTest, HandsAimAtTheHeldItemsGoalsAndRebindToANewSkin)
{
    ShootableWeapon& weapon = Equip("Weapons/Rifle");
    HandsIKRig* rig = shooter->CharacterIK()->HandsRig();
    ASSERT_NE(rig, nullptr);
    const PerspectiveItemIKData& goals = weapon.GetPerspectiveItem()->IKData();
    ASSERT_NE(goals.m_LeftHandIKTarget.Get(), nullptr);
    EXPECT_EQ(rig->m_LeftHandConstraint->m_Target.Get(), goals.m_LeftHandIKTarget.Get());
    EXPECT_EQ(rig->m_LeftHandConstraint->m_Hint.Get(), goals.m_LeftHandIKHint.Get());
    EXPECT_EQ(rig->m_RightHandConstraint->m_Target.Get(), goals.m_RightHandIKTarget.Get());
    EXPECT_EQ(rig->m_RightHandConstraint->m_Hint.Get(), goals.m_RightHandIKHint.Get());

    // With the IK on, the right hand ends where the grip goal is (the fixture runs no animation
    // system, so the rig is solved here).
    shooter->CharacterIK()->SetHandsIKEnabled(true);
    // Twelve frames cover the nine of the fade, so the rig is solved at full weight.
    StepFrames(12);
    shooter->GetSceneObject().GetComponent<Engine::RigBuilder>()->Evaluate();
    const Engine::Vec3 hand = rig->m_RightHandConstraint->m_Tip->GetPosition();
    EXPECT_LT(Engine::Math::Distance(hand, goals.m_RightHandIKTarget->GetPosition()), 0.02f);

    CharacterSkin* oldSkin = shooter->SkinHandler()->CurrentSkin();
    Engine::SceneObject& model = world.Instantiate(Engine::AssetStore::Main().LoadTemplate("Skins/Models/BlueHeavy")->GetRoot());
    auto* newSkin = model.GetComponent<CharacterSkin>();
    shooter->SkinHandler()->SetSkin(newSkin);
    // The old model goes at once and takes its children with it. The rig must already have moved
    // under the new skin, or the pointer used below would be left dangling.
    world.DestroyImmediate(oldSkin->GetSceneObject());
    ASSERT_NE(shooter->CharacterIK()->HandsRig(), nullptr) << "the rig outlives the old model";
    EXPECT_TRUE(rig->GetTransform().IsChildOf(newSkin->GetTransform()));
    const Engine::Animator* animator = shooter->GetSceneObject().GetComponent<Engine::Animator>();
    struct Bone {
        Engine::TwoBoneIKConstraint* constraint;
        Engine::HumanBone root, mid, tip;
    };
    for (const Bone& b : {Bone{rig->m_LeftHandConstraint.Get(), Engine::HumanBone::LeftUpperArm, Engine::HumanBone::LeftLowerArm,
                               Engine::HumanBone::LeftHand},
                          Bone{rig->m_RightHandConstraint.Get(), Engine::HumanBone::RightUpperArm,
                               Engine::HumanBone::RightLowerArm, Engine::HumanBone::RightHand}}) {
        EXPECT_EQ(b.constraint->m_Root.Get(), animator->GetBoneTransform(b.root));
        EXPECT_EQ(b.constraint->m_Mid.Get(), animator->GetBoneTransform(b.mid));
        EXPECT_EQ(b.constraint->m_Tip.Get(), animator->GetBoneTransform(b.tip));
        // Two missing bones would compare equal above, so the tip is also required to exist.
        ASSERT_NE(b.constraint->m_Tip.Get(), nullptr);
        EXPECT_TRUE(b.constraint->m_Tip->IsChildOf(newSkin->GetTransform()));
    }
}

// With the timer out of play, the magazine's moves and the end of the reload must both come from
// events in the clips.
TEST_F(WeaponsTest, ReloadClipsMoveTheMagazineAndTheirEventEndsTheReload)
{
    // The character's own clips drive the reload here: the ability waits for their event.
    Engine::AnimationSystem animation;
    world.AddSystem(animation);
    Ability<Reload>()->m_WaitForAnimationEvent = true;
    struct Case {
        const char* weapon;
        bool magazineLeaves;   // the shotgun loads shells; its magazine stays
        // Added to the one round left, these give full clips of 30, 5, 12 and 6.
        int roundsLoaded;      // from one round left
    };
    const Case cases[] = {
        {"Weapons/Rifle", true, 29},
        {"Weapons/Marksman", true, 4},
        {"Weapons/Pistol", true, 11},
        {"Weapons/Shotgun", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        // Two rounds are drawn and one is fired. An empty clip would ask for a reload by itself,
        // and here the test has to start it to know when it began.
        ShootableWeapon& weapon = Draw(c.weapon, 2);
        Engine::Transform* magazine = weapon.m_Properties.m_ReloadableClip.Get();
        ASSERT_NE(magazine, nullptr);
        Ready(weapon);
        weapon.Use();   // one left: a manual reload
        ASSERT_TRUE(StepUntil([&] { return !weapon.IsFiring(); }, 120));
        ASSERT_TRUE(shooter->Abilities()->TryStartAbility(Ability<Reload>(), false));
        ASSERT_TRUE(weapon.IsReloading());
        const Engine::Transform* otherHand = handler->GetClipReloadParent(1);
        bool left = false;
        bool backBeforeTheEnd = false;
        const double start = Engine::Time::Now();
        const bool done = StepUntil(
            [&] {
                // `left` stays true once the magazine has been seen in the other hand.
                // `backBeforeTheEnd` is worked out anew each frame, so it ends with the value from
                // the frame in which the clip is full. For the shotgun both stay false.
                left = left || magazine->GetParent() == otherHand;
                backBeforeTheEnd = left && magazine->GetParent() == &weapon.GetTransform();
                // Waits for the full count and not for the first completion, because the shotgun
                // needs five.
                return weapon.ClipRemaining() == 1 + c.roundsLoaded;
            },
            1200);
        ASSERT_TRUE(done) << "the clips raise the completion";
        EXPECT_EQ(left, c.magazineLeaves) << "detached into the free hand";
        EXPECT_EQ(backBeforeTheEnd, c.magazineLeaves) << "and attached again";
        EXPECT_EQ(magazine->GetParent(), &weapon.GetTransform());
        const double perRound = weapon.ShootableModel()->ReloadDuration();
        const double expected = c.magazineLeaves ? perRound : perRound * c.roundsLoaded;
        // A magazine reload may be off by 0.25 s. The shotgun's five reloads add 0.2 s each for
        // the steps between them, 1.25 s in all; the factor is 0 for the other weapons.
        EXPECT_NEAR(Engine::Time::Now() - start, expected, 0.25 + 0.2 * c.roundsLoaded * !c.magazineLeaves);
        StepFrames(30);
        EXPECT_FALSE(weapon.IsReloading());
    }
    world.RemoveSystem(animation);
}

// Builds a bare arm out of empty objects, so that the result depends on the component and the held
// item's grip alone.
TEST_F(WeaponsTest, FirstPersonHandsHoldTheHeldItemsGrips)
{
    Engine::SceneObject& arms = world.CreateObject("Arms", &shooter->GetTransform());
    Engine::Transform& hand = world.CreateObject("Hand", &arms.GetTransform()).GetTransform();
    Engine::Transform& forearm = world.CreateObject("Forearm", &arms.GetTransform()).GetTransform();
    Engine::Transform& elbow = world.CreateObject("Elbow", &arms.GetTransform()).GetTransform();
    elbow.SetLocalPosition(Engine::Vec3(-0.3f, 1.0f, 0.0f));
    auto& hands = arms.AddComponent<FirstPersonHands>();
    hands.m_LeftHand = &hand;
    hands.m_LeftForearm = &forearm;
    hands.m_LeftElbow = &elbow;
    // Taken before any frame is stepped, since the component moves the hand as soon as a weapon is
    // held.
    const Engine::Vec3 authored = hand.GetPosition();

    // Two weapons in turn show that the hand follows the grip of the item held now and does not
    // stay at the first one.
    for (const char* model : {"Weapons/Rifle", "Weapons/Pistol"}) {
        SCOPED_TRACE(model);
        handler->UnequipItem(0, true, false);
        StepFrames(30);
        const Engine::Transform* grip = Equip(model).GetPerspectiveItem()->IKData().m_LeftHandIKTarget.Get();
        ASSERT_NE(grip, nullptr);
        StepFrames(1);
        EXPECT_LT(Engine::Math::Distance(hand.GetPosition(), grip->GetPosition()), 1e-4f);
        // The forearm, a unit box stretched along its z, ends at the grip.
        const Engine::Vec3 farEnd = forearm.GetPosition() + forearm.GetRotation() * Engine::Vec3(0, 0, 0.5f * forearm.GetLocalScale().z);
        EXPECT_LT(Engine::Math::Distance(farEnd, grip->GetPosition()), 1e-3f);
    }
    handler->UnequipItem(0, true, false);
    // The hand is put back here by the test. The frame that follows then shows that the component
    // leaves it alone when nothing is held.
    hand.SetPosition(authored);
    StepFrames(1);
    EXPECT_LT(Engine::Math::Distance(hand.GetPosition(), authored), 1e-4f) << "nothing held: the authored pose stays";
}

// Works on asset files alone, so it uses no fixture or scene. The types must be registered first,
// as the documents name theirs as text.
TEST(WeaponModelChecks, ModelsThatCannotFireAreRefusedNamingFileAndField)
{
    GameTest::RegisterAllTypes();
    GameTest::TempDir root;
    // Each bad document breaks one field and leaves the others out, so one message apiece also
    // shows that the defaults pass. "Good" has a single ray, a single round and a very short
    // interval, and must not be reported.
    const std::pair<const char*, const char*> documents[] = {
        {"Good", R"({"type": "ShootableWeaponModel", "m_FireCount": 1, "m_ClipSize": 1, "m_FireRate": 0.01})"},
        {"NoRays", R"({"type": "ShootableWeaponModel", "m_FireCount": 0})"},
        {"NoClip", R"({"type": "ShootableWeaponModel", "m_ClipSize": -2})"},
        {"NoInterval", R"({"type": "ShootableWeaponModel", "m_FireRate": 0})"},
    };
    for (const auto& [name, text] : documents) {
        // The stream is a temporary, closed at the end of the statement, so each file is fully
        // written before validation reads it.
        std::ofstream(std::filesystem::path(root.Path()) / (std::string(name) + ".json")) << text;
    }
    // The messages are expected in order of file name, not in the order the files were written.
    const std::vector<std::string> want = {
        root.Path() + "/NoClip.json#/m_ClipSize: -2 rounds per clip; at least 1 is needed",
        root.Path() + "/NoInterval.json#/m_FireRate: the interval between shots must be more than 0 seconds",
        root.Path() + "/NoRays.json#/m_FireCount: 0 rays per shot; at least 1 is needed",
    };
    EXPECT_EQ(Engine::ValidateAssets(root.Path()), want);
}
