// The character monitors and the damage indicators on bare characters: what each shows, when it
// changes, and that a new local character takes every listener with it.
#include "HudTestSupport.h"

#include "src/core/ObjectPool.h"
#include "src/game/GameData.h"
#include "src/game/SaveManager.h"
#include "src/hud/AutoShootingMonitor.h"
#include "src/hud/DamageIndicator.h"
#include "src/hud/HealthMonitor.h"
#include "src/hud/HitmarkerMonitor.h"
#include "src/hud/ItemSlotMonitor.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/weapons/ActionItem.h"

#include "engine/data/AssetStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <cmath>

using namespace Hud;
using Controller::Character::BaseCharacter;
using Engine::Vec3;

namespace {

// An action item with a reserve of `reserve` rounds (none when negative).
class HeldItem final : public Controller::Items::ActionItem {
public:
    int reserve = -1;
    // Writes the count even when it returns false, so with the default reserve of -1 the caller
    // gets -1 and must go by the return value. A reserve of 0 still counts as having one.
    bool TryGetUnloadedCount(int& unloadedCount) const override
    {
        unloadedCount = reserve;
        return reserve >= 0;
    }
};

// The builders put a monitor and its widgets into the fixture's world and leave plain pointers to
// the widgets in the fields below, so the tests can read what is drawn. MakeMonitor keeps the
// object inactive while the fields are set, so a monitor has its widgets by the time it is
// activated.
class HudMonitorsTest : public HudTest::HudFixture {
protected:
    // Steps whole frames until the world clock has moved on by `seconds`. When the span is not a
    // whole number of frames it ends up to one frame late, so the checks that follow keep a margin
    // around their time limits.
    void Advance(double seconds)
    {
        const double until = world.GetTime().time + seconds;
        // The small allowance absorbs rounding in the summed frame times. Without it a clock that
        // lands a hair short of the target would run one extra frame.
        while (world.GetTime().time + 1e-9 < until) {
            world.Step(GameTest::Frame);
        }
    }

    // Each call makes a new text and fill and points healthText and healthFill at them, so after a
    // second call the fields show the newest monitor's widgets. The earlier widgets stay in the
    // world.
    HealthMonitor& MakeHealth(bool percents)
    {
        Engine::SceneObject& textObject = world.CreateObject("Health Text");
        healthText = &textObject.AddComponent<Engine::Text>();
        healthFill = &world.CreateObject("Health Fill").AddComponent<Engine::Image>();
        return MakeMonitor<HealthMonitor>("Health", [&](HealthMonitor& m) {
            m.m_TextValue = healthText;
            m.m_ImageValue = healthFill;
            m.m_ShowAsPercents = percents;
        });
    }

    // The strokes are children of one centre object, so their local positions are offsets from the
    // middle of the marker. The array order is top left, top right, bottom left, bottom right, and
    // the tests index it that way.
    HitmarkerMonitor& MakeHitmarker()
    {
        Engine::SceneObject& centre = Engine::UiObjects::Create(world, "Centre").GetSceneObject();
        for (Engine::Image*& stroke : strokes) {
            stroke = &Engine::UiObjects::Create(world, "Stroke", &centre.GetTransform()).GetSceneObject().AddComponent<Engine::Image>();
        }
        return MakeMonitor<HitmarkerMonitor>("Hit Marker", [&](HitmarkerMonitor& m) {
            m.m_TopLeft = strokes[0];
            m.m_TopRight = strokes[1];
            m.m_BottomLeft = strokes[2];
            m.m_BottomRight = strokes[3];
        });
    }

    // The camera is made first because the monitor looks for one when a character is attached and
    // shows no indicators without it. The offset of 100 is the ring's radius, which is where the
    // 100s in the expected positions come from.
    DamageIndicatorMonitor& MakeRing()
    {
        MakeCamera();
        return MakeMonitor<DamageIndicatorMonitor>("Damage Ring", [&](DamageIndicatorMonitor& m) {
            m.m_IndicatorTemplate = shipped.LoadTemplate("UI/DamageIndicator");
            m.m_IndicatorOffset = 100.0f;
        });
    }

    // The player at the origin facing +z, hit once by an attacker 10 m behind it.
    const DamageIndicator& HitFromBehind()
    {
        // The ring and the attacker are kept in fields because the caller gets just the indicator
        // back and needs the other two to check the ring or move the attacker.
        behindRing = &MakeRing();
        BaseCharacter& player = MakeCharacter("Player");
        behindAttacker = &MakeCharacter("Attacker", AroundPlayer(0.0f));
        Spawn(player);
        Hit(player, 5, &behindAttacker->GetSceneObject());
        // at() throws if the hit produced no indicator, where [] would read past the end. The
        // reference stays usable after the indicator leaves the ring, because it is then
        // deactivated and pooled, not destroyed.
        return *behindRing->ActiveIndicators().at(0).Get();
    }

    // Works for any stroke despite the parameter's name. The tests pass the top right one, whose
    // two offsets are both positive, so closing in reads as a falling x.
    static Engine::Vec2 StrokeOffset(const Engine::Image* topRight)
    {
        const Vec3 p = topRight->GetRectTransform()->GetLocalPosition();
        return {p.x, p.y};
    }
    // Gives a point on a circle around the origin, where these tests leave the player. With the
    // default distance, 0 degrees gives (0, 0, -10) and 90 degrees gives (10, 0, 0), to the right
    // of a player facing +z.
    static Vec3 AroundPlayer(float degrees, float distance = 10.0f)   // 0: behind a player facing +z
    {
        const float r = degrees * Engine::Math::Deg2Rad;
        return {distance * std::sin(r), 0.0f, -distance * std::cos(r)};
    }
    static Engine::Vec2 IndicatorPosition(const DamageIndicator& indicator)
    {
        const Vec3 p = indicator.RectTransform()->GetLocalPosition();
        return {p.x, p.y};
    }

    Engine::AssetStore shipped{FIVEFOLD_ASSETS_DIR};
    Engine::Text* healthText = nullptr;
    Engine::Image* healthFill = nullptr;
    Engine::Image* strokes[4] = {};
    // Set by HitFromBehind alone; null in tests that build their own ring.
    DamageIndicatorMonitor* behindRing = nullptr;
    BaseCharacter* behindAttacker = nullptr;
};

} // namespace

TEST_F(HudMonitorsTest, HealthShowsTheNumberAndTheFillOfTheAttachedCharacter)
{
    // The percent is rounded to the nearest whole number and an exact half goes to the even
    // neighbour, hence the two cases out of 8, one going down and one going up.
    const struct {
        int max;
        int damage;
        bool percents;
        const char* shown;
    } cases[] = {
        {120, 83, true, "31"},   // 37 of 120: 30.83
        {8, 7, true, "12"},      // 1 of 8: 12.5 goes to the even neighbour
        {8, 5, true, "38"},      // 3 of 8: 37.5 goes up to the even 38
        {120, 83, false, "37"},
        {100, 0, true, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        HealthMonitor& monitor = MakeHealth(c.percents);
        BaseCharacter& player = MakeCharacter("Player", {}, 0.0f, c.max);
        Spawn(player);
        EXPECT_FLOAT_EQ(healthFill->GetFillAmount(), 1.0f) << "drawn on attach";
        // The undamaged case skips the hit, so its text can come only from the drawing done on
        // attach.
        if (c.damage > 0) {
            Hit(player, c.damage, nullptr);
        }
        EXPECT_EQ(healthText->GetText(), c.shown);
        // The fill is the exact fraction, not the rounded percent: 1 of 8 fills 0.125 while the
        // text says 12.
        EXPECT_FLOAT_EQ(healthFill->GetFillAmount(), static_cast<float>(c.max - c.damage) / static_cast<float>(c.max));
        player.Health()->Revive();
        EXPECT_FLOAT_EQ(healthFill->GetFillAmount(), 1.0f) << "refilled on revival";
        // Both go before the next case, so that its spawn and hit reach one monitor and one
        // player.
        world.DestroyImmediate(monitor.GetSceneObject());
        world.DestroyImmediate(player.GetSceneObject());
    }
}

TEST_F(HudMonitorsTest, ANewLocalCharacterTakesEveryListenerAwayFromTheOldOne)
{
    HealthMonitor& health = MakeHealth(false);
    HitmarkerMonitor& marker = MakeHitmarker();
    DamageIndicatorMonitor& ring = MakeRing();
    BaseCharacter& first = MakeCharacter("First", {}, 0.0f, 100);
    BaseCharacter& second = MakeCharacter("Second", {0, 0, 20}, 0.0f, 80);
    BaseCharacter& bot = MakeCharacter("Bot", {0, 0, -10});
    EXPECT_EQ(health.Character(), nullptr) << "nothing is shown before the first spawn";

    Spawn(first);
    Spawn(second);
    for (CharacterMonitor* m : std::initializer_list<CharacterMonitor*>{&health, &marker, &ring}) {
        EXPECT_EQ(m->Character(), &second);
    }
    // The two characters have different maximum health, so 80 can only have come from the second.
    EXPECT_EQ(healthText->GetText(), "80");
    // This takes the first character from 100 to 70 while it is not shown. The last check of the
    // test relies on that 70.
    Hit(first, 30, &first.GetSceneObject());   // the old character hurts itself
    Hit(bot, 10, &first.GetSceneObject());     // and lands a shot
    EXPECT_EQ(healthText->GetText(), "80");
    EXPECT_FALSE(strokes[0]->GetSceneObject().IsActiveSelf());
    EXPECT_TRUE(ring.ActiveIndicators().empty());

    // The same two kinds of hit, now on and by the attached character, reach the monitors: 80 - 30
    // leaves 50, the marker appears and the ring gets one indicator.
    Hit(second, 30, &bot.GetSceneObject());
    Hit(bot, 10, &second.GetSceneObject());
    EXPECT_EQ(healthText->GetText(), "50");
    EXPECT_TRUE(strokes[0]->GetSceneObject().IsActiveSelf());
    EXPECT_EQ(ring.ActiveIndicators().size(), 1u);

    // A character destroyed while shown keeps its last values; the next spawn rebinds.
    world.DestroyImmediate(second.GetSceneObject());
    EXPECT_EQ(healthText->GetText(), "50");
    Spawn(first);
    // The monitor reads the health anew on attach, so it shows the 30 points lost while nothing
    // was listening to this character.
    EXPECT_EQ(healthText->GetText(), "70");
}

TEST_F(HudMonitorsTest, TheHitMarkerClosesInAndVanishesAndIsRedForAKill)
{
    MakeHitmarker();
    BaseCharacter& player = MakeCharacter("Player");
    BaseCharacter& enemy = MakeCharacter("Enemy", {0, 0, 10}, 180.0f, 100);
    Spawn(player);
    for (Engine::Image* stroke : strokes) {
        EXPECT_FALSE(stroke->GetSceneObject().IsActiveSelf()) << "hidden until a hit lands";
    }

    Hit(enemy, 10, &player.GetSceneObject());
    EXPECT_TRUE(strokes[1]->GetSceneObject().IsActiveSelf());
    EXPECT_EQ(strokes[1]->GetColor(), Engine::Color::White) << "a wound";
    EXPECT_EQ(StrokeOffset(strokes[1]), Engine::Vec2(50.0f, 50.0f));
    const Vec3 topLeft = strokes[0]->GetRectTransform()->GetLocalPosition();
    const Vec3 bottomRight = strokes[3]->GetRectTransform()->GetLocalPosition();
    EXPECT_EQ(Engine::Vec2(topLeft.x, topLeft.y), Engine::Vec2(-50.0f, 50.0f));
    EXPECT_EQ(Engine::Vec2(bottomRight.x, bottomRight.y), Engine::Vec2(50.0f, -50.0f));

    Advance(0.1);
    EXPECT_LT(StrokeOffset(strokes[1]).x, 50.0f) << "closing in";
    EXPECT_GT(StrokeOffset(strokes[1]).x, 25.0f);
    // The enemy has 90 left after the first hit, so 100 kills it and the same hit tests both the
    // restart and the colour.
    Hit(enemy, 100, &player.GetSceneObject());
    EXPECT_EQ(StrokeOffset(strokes[1]), Engine::Vec2(50.0f, 50.0f)) << "a new hit starts again from the start";
    EXPECT_EQ(strokes[1]->GetColor(), Engine::Color(1, 0, 0, 1)) << "the target is dead";

    // This is 0.4 s after the first hit but 0.3 s after the second. The marker is still there only
    // because the second hit restarted its 0.35 s; the next 0.1 s takes it past the end.
    Advance(0.3);
    EXPECT_TRUE(strokes[1]->GetSceneObject().IsActiveSelf());
    Advance(0.1);
    for (Engine::Image* stroke : strokes) {
        EXPECT_FALSE(stroke->GetSceneObject().IsActiveSelf()) << "gone 0.35 s after the last hit";
    }
}

TEST_F(HudMonitorsTest, AnIndicatorSitsOnTheRingTowardsTheAttacker)
{
    // The place on the ring depends on where the attacker is relative to the player's facing, not
    // on world axes: the attacker at +z is at the top for yaw 0 and on the left for yaw 90.
    const struct {
        const char* what;
        float playerYaw;
        Vec3 attacker;
        Engine::Vec2 onRing;
    } cases[] = {
        {"behind: bottom", 0.0f, {0, 0, -10}, {0, -100}},
        {"ahead: top", 0.0f, {0, 0, 10}, {0, 100}},
        {"left: left", 0.0f, {-10, 0, 0}, {-100, 0}},
        {"right: right", 0.0f, {10, 0, 0}, {100, 0}},
        {"left of a player facing +x", 90.0f, {0, 0, 10}, {-100, 0}},
    };
    // One ring serves all the cases, so each must leave it empty or the next would find more than
    // one indicator.
    DamageIndicatorMonitor& ring = MakeRing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BaseCharacter& player = MakeCharacter("Player", {}, c.playerYaw);
        BaseCharacter& attacker = MakeCharacter("Attacker", c.attacker);
        Spawn(player);
        Hit(player, 5, &attacker.GetSceneObject());
        ASSERT_EQ(ring.ActiveIndicators().size(), 1u);
        const DamageIndicator& indicator = *ring.ActiveIndicators()[0].Get();
        EXPECT_NEAR(IndicatorPosition(indicator).x, c.onRing.x, 1e-3f);
        EXPECT_NEAR(IndicatorPosition(indicator).y, c.onRing.y, 1e-3f);
        // The remainder compares the angles modulo a full turn, so 270 and -90 count as equal.
        EXPECT_NEAR(std::remainder(indicator.RectTransform()->GetLocalEulerAngles().z - indicator.Angle(), 360.0f), 0.0f, 1e-3f)
            << "turned with its angle";
        player.Health()->Revive();   // clears the ring
        EXPECT_TRUE(ring.ActiveIndicators().empty());
        EXPECT_FALSE(indicator.GetSceneObject().IsActiveSelf()) << "back in the pool";
        world.DestroyImmediate(player.GetSceneObject());
        world.DestroyImmediate(attacker.GetSceneObject());
    }
}

TEST_F(HudMonitorsTest, HitsFromNearlyTheSameDirectionShareAnIndicator)
{
    // The two angles bracket the limit for sharing: 15 degrees apart is merged and 25 is not. The
    // exact limit between them is not pinned here.
    const struct {
        float apart;
        std::size_t indicators;
    } cases[] = {{15.0f, 1u}, {25.0f, 2u}};
    DamageIndicatorMonitor& ring = MakeRing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        BaseCharacter& player = MakeCharacter("Player");
        BaseCharacter& one = MakeCharacter("One", AroundPlayer(0.0f));
        BaseCharacter& other = MakeCharacter("Other", AroundPlayer(c.apart));
        Spawn(player);
        Hit(player, 5, &one.GetSceneObject());
        // The pause sets the two hits apart in time. If the second hit left a shared indicator
        // untouched, its display time would be 0.5 s old and the check below would fail.
        Advance(0.5);
        Hit(player, 5, &other.GetSceneObject());
        ASSERT_EQ(ring.ActiveIndicators().size(), c.indicators);
        EXPECT_NEAR(ring.ActiveIndicators().back()->DisplayTime(), world.GetTime().time, 1e-9) << "refreshed or new";
        player.Health()->Revive();
        for (BaseCharacter* ch : {&player, &one, &other}) {
            world.DestroyImmediate(ch->GetSceneObject());
        }
    }
}

// The alpha is 1 for the first two seconds and then falls evenly to 0 over the third, so 2.5 s
// gives 0.5 and 2.9 s gives 0.1. The tolerance of 0.02 covers the whole-frame stepping.
TEST_F(HudMonitorsTest, AnIndicatorHoldsTwoSecondsFadesOneAndGoesBackToThePool)
{
    const DamageIndicator* indicator = &HitFromBehind();
    DamageIndicatorMonitor& ring = *behindRing;
    const struct {
        double at;
        float alpha;
    } samples[] = {{1.9, 1.0f}, {2.5, 0.5f}, {2.9, 0.1f}};
    // The sample times count from the hit, while Advance takes a span, so the loop advances by the
    // differences: 1.9, then 0.6, then 0.4.
    double now = 0.0;
    for (const auto& s : samples) {
        Advance(s.at - now);
        now = s.at;
        ASSERT_EQ(ring.ActiveIndicators().size(), 1u) << s.at;
        EXPECT_NEAR(indicator->Image()->GetColor().a, s.alpha, 0.02f) << s.at;
    }
    // Brings the total to about 3.05 s, just past the end of the fade.
    Advance(0.15);
    EXPECT_TRUE(ring.ActiveIndicators().empty()) << "gone after 3 s";
    EXPECT_FALSE(indicator->GetSceneObject().IsActiveSelf());
    EXPECT_FALSE(Corekit::ObjectPool::IsPoolObject(indicator->GetSceneObject())) << "returned";
}

TEST_F(HudMonitorsTest, AnIndicatorFollowsItsAttackerAndGoesWithIt)
{
    const DamageIndicator* indicator = &HitFromBehind();
    BaseCharacter& attacker = *behindAttacker;
    attacker.GetTransform().SetPosition(AroundPlayer(90.0f));   // walks round to the player's right
    // No new hit lands after the move; the indicator takes its new place and angle during this
    // step.
    world.Step(GameTest::Frame);
    EXPECT_NEAR(IndicatorPosition(*indicator).x, 100.0f, 1e-3f);
    EXPECT_NEAR(IndicatorPosition(*indicator).y, 0.0f, 1e-3f);
    EXPECT_NEAR(indicator->RectTransform()->GetLocalEulerAngles().z, 90.0f, 1e-3f);

    // The indicator is dropped on the step after the attacker is gone. It is not a part of the
    // attacker, so it can still be read afterwards.
    world.DestroyImmediate(attacker.GetSceneObject());
    world.Step(GameTest::Frame);
    EXPECT_TRUE(behindRing->ActiveIndicators().empty());
    EXPECT_FALSE(indicator->GetSceneObject().IsActiveSelf());
}

TEST_F(HudMonitorsTest, AHitWithoutDirectionOrAttackerShowsNothingUnlessAsked)
{
    DamageIndicatorMonitor& ring = MakeRing();
    BaseCharacter& player = MakeCharacter("Player");
    BaseCharacter& attacker = MakeCharacter("Attacker", AroundPlayer(0.0f));
    Spawn(player);
    Hit(player, 5, nullptr);
    // An attacker is given here, but the zero direction alone is enough to keep the ring empty.
    Hit(player, 5, &attacker.GetSceneObject(), Vec3(0.0f));
    EXPECT_TRUE(ring.ActiveIndicators().empty());
    // Set on the live monitor, so the flag counts from the next hit on. The ring was empty until
    // now, so the single indicator belongs to that hit.
    ring.m_AlwaysShowIndicator = true;
    Hit(player, 5, &attacker.GetSceneObject(), Vec3(0.0f));
    EXPECT_EQ(ring.ActiveIndicators().size(), 1u);
}

TEST_F(HudMonitorsTest, WithoutACameraTheRingSaysSoAndShowsNothing)
{
    // Built without MakeRing, which would add the camera that this test must not have.
    auto& ring = MakeMonitor<DamageIndicatorMonitor>("Damage Ring", [&](DamageIndicatorMonitor& m) {
        m.m_IndicatorTemplate = shipped.LoadTemplate("UI/DamageIndicator");
    });
    BaseCharacter& player = MakeCharacter("Player");
    BaseCharacter& attacker = MakeCharacter("Attacker", AroundPlayer(0.0f));
    // The capture has to be open before the spawn, because the message is logged when the
    // character is attached.
    Engine::Log::ScopedCapture log;
    Spawn(player);
    EXPECT_TRUE(log.Contains("Error: The Damage Indicator Monitor must have a camera attached to the character."));
    Hit(player, 5, &attacker.GetSceneObject());
    EXPECT_TRUE(ring.ActiveIndicators().empty());
}

TEST_F(HudMonitorsTest, TheAutoShootingSwitchShowsAndSavesTheChoiceOrHidesWhenTheGameHasNone)
{
    Engine::SceneObject& toggleObject = Engine::UiObjects::Create(world, "Toggle").GetSceneObject();
    Engine::Toggle& toggle = toggleObject.AddComponent<Engine::Toggle>();
    auto& monitor = MakeMonitor<AutoShootingMonitor>("Auto Shooting", [&](AutoShootingMonitor& m) { m.m_Toggle = &toggle; });
    // The saved choice is set before the spawn, which is when the monitor copies it to the toggle.
    Game::SaveManager::SetAutoshootingSaved(false);
    BaseCharacter& player = MakeCharacter("Player");
    Spawn(player);
    EXPECT_FALSE(toggle.IsOn()) << "the saved choice";
    EXPECT_FALSE(Game::SaveManager::IsAutoshootingSaved()) << "showing it saves nothing";
    toggle.SetIsOn(true);
    EXPECT_TRUE(Game::SaveManager::IsAutoshootingSaved());
    EXPECT_TRUE(monitor.GetSceneObject().IsActiveSelf());

    // The game data is handed out as const, and the cast lets the test switch the option off. The
    // last line switches it back on so that later users of the same data do not see the change.
    auto* data = const_cast<Game::GameData*>(Game::GameData::Main());
    ASSERT_NE(data, nullptr);
    data->m_AutoShootingEnabled = false;
    // Spawning the same character again makes the monitor read the option anew. The choice saved
    // as true above is also reset to false.
    Spawn(player);
    EXPECT_FALSE(monitor.GetSceneObject().IsActiveSelf()) << "hidden";
    EXPECT_FALSE(Game::SaveManager::IsAutoshootingSaved());
    data->m_AutoShootingEnabled = true;
}

TEST_F(HudMonitorsTest, AnItemSlotShowsWhatIsEquippedIntoItsOwnSlotOnly)
{
    Engine::Image& icon = world.CreateObject("Icon").AddComponent<Engine::Image>();
    Engine::Text& loaded = world.CreateObject("Loaded").AddComponent<Engine::Text>();
    Engine::Text& reserve = world.CreateObject("Reserve").AddComponent<Engine::Text>();
    auto& slot = MakeMonitor<ItemSlotMonitor>("Slot", [&](ItemSlotMonitor& m) {
        m.m_Icon = &icon;
        m.m_LoadedCount = &loaded;
        m.m_UnloadedCount = &reserve;
    });
    BaseCharacter& player = MakeCharacter("Player");
    Spawn(player);
    const auto* rifle = shipped.Load<Controller::Items::ItemModel>("Weapons/Rifle");
    const auto* pistol = shipped.Load<Controller::Items::ItemModel>("Weapons/Pistol");
    ASSERT_TRUE(rifle && pistol);
    // Makes a stack and a held item for it, equips the item and then raises the equip event by
    // hand on the player's object. The slot number and reserve are set before the event, since the
    // monitor reads them in answer to it.
    const auto equip = [&](const Controller::Items::ItemModel* model, int slotUI, int charged, int reserveCount, bool isEquip) {
        auto stack = std::make_shared<Controller::Items::Item>(nullptr, model, 1);
        stack->ChangeCharged(charged);
        HeldItem& item = world.CreateObject("Held").AddComponent<HeldItem>();
        item.m_SlotUI = slotUI;
        item.reserve = reserveCount;
        item.Equip(player, stack, model);
        Corekit::EventHandler::Execute(player.GetSceneObject(), Controller::CharacterEvents::OnCharacterEquipedUnequipedItem,
                                       stack, static_cast<Controller::Items::ActionItem*>(&item), 0, isEquip);
        return &item;
    };

    HeldItem* shown = equip(rifle, 0, 24, 90, true);
    EXPECT_EQ(icon.GetSprite(), rifle->Sprite());
    EXPECT_EQ(loaded.GetText(), "24");
    EXPECT_EQ(reserve.GetText(), "90");
    EXPECT_TRUE(reserve.GetSceneObject().IsActiveSelf());
    // Kept to compare by identity: the ignored events must leave this very stack selected, not
    // merely one with equal numbers.
    const std::shared_ptr<Controller::Items::Item> selected = slot.SelectedItem();

    const struct {
        const char* what;
        int slotUI;
        bool isEquip;
    } ignored[] = {{"another HUD slot's item", 1, true}, {"putting an item away", 0, false}};
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.what);
        // The pistol's 7 and 21 differ from the rifle's 24 and 90, so a wrongly accepted event
        // would show in the text.
        equip(pistol, c.slotUI, 7, 21, c.isEquip);
        EXPECT_EQ(icon.GetSprite(), rifle->Sprite());
        EXPECT_EQ(loaded.GetText(), "24");
        EXPECT_EQ(slot.SelectedItem(), selected);
    }

    // A shot and a reload refresh the numbers; an item without a reserve hides it.
    shown->InventoryItem()->ChangeCharged(23);
    shown->RefreshActionItem();
    EXPECT_EQ(loaded.GetText(), "23");
    // A negative reserve makes TryGetUnloadedCount return false, and on the refresh the monitor
    // then deactivates the reserve text's object.
    shown->reserve = -1;
    shown->RefreshActionItem();
    EXPECT_FALSE(reserve.GetSceneObject().IsActiveSelf());
}
