// The menu's map list and coins display on the game-flow fixture's base scene (maps Alpha,
// Bravo and Charlie), with the row templates the game ships.
#include "../game/GameTestSupport.h"

#include "src/core/EventHandler.h"
#include "src/core/Random.h"
#include "src/game/GameManager.h"
#include "src/game/MapManager.h"
#include "src/game/SaveManager.h"
#include "src/ui/UICoinAnimation.h"
#include "src/ui/UICoins.h"
#include "src/ui/UIMapSelector.h"
#include "src/ui/UiTypes.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiObjects.h"

using namespace UI;
using Corekit::EventHandler;
using Engine::SceneObject;
using Game::Coins;

namespace {

// Tests the menu's map list, the coins display and the flying coins of a reward, each built by a
// helper or in the test itself. The constructor brings the game to the menu: it loads the base
// scene, lets its automatic match start and ends it. Taps and changes of the coin store then act
// at once, while matches and animations need frames, run by StepUntil and Advance. The tween
// system is part of the fixture and is hooked into the world for its whole life.
class SelectionTest : public GameTest::GameFixture {
protected:
    SelectionTest()
    {
        UI::RegisterUiTypes(Engine::TypeRegistry::Get());
        world.AddSystem(tweens);
        // The base scene's manager starts a game (on map Alpha) by itself; the menu tests start
        // from the menu after it, with Alpha loaded.
        LoadBaseScene();
        game = Game::GameManager::Instance();
        maps = Game::MapManager::Instance();
        // An EXPECT because the ASSERT macros return from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(StepUntil([&] { return game->CurrentMatch() != nullptr; }));
        game->EndGame();
    }
    ~SelectionTest() override
    {
        Corekit::EventHandler::Clear();
        // tweens is a member of this class and dies before the base fixture's world, so the world
        // must let go of it here.
        world.RemoveSystem(tweens);
    }

    SceneObject& Make(const std::string& name, Engine::Transform* parent = nullptr)
    {
        SceneObject& o = Engine::UiObjects::Create(world, name, parent).GetSceneObject();
        o.SetActive(false);
        return o;
    }

    // A coins display: background image, value text.
    UICoins& MakeCoins()
    {
        SceneObject& o = Make("Coins");
        auto& rect = static_cast<Engine::RectTransform&>(o.GetTransform());
        // Position and colour are arbitrary but distinct, so the bump test can tell that exactly
        // these come back.
        rect.SetAnchoredPosition(Engine::Vec2(-120.0f, -40.0f));
        coinsBackground = &o.AddComponent<Engine::Image>();
        coinsBackground->SetColor(Engine::Color(0.1f, 0.2f, 0.3f, 0.8f));
        coinsText = &Engine::UiObjects::Create(world, "Value", &o.GetTransform()).GetSceneObject().AddComponent<Engine::Text>();
        UICoins& coins = o.AddComponent<UICoins>();
        coins.m_BackgroundImage = coinsBackground;
        coins.m_ValueText = coinsText;
        o.SetActive(true);
        return coins;
    }

    // A map list with the shipped toggle template, in a toggle group; its toggles in order.
    std::vector<UIMapToggle*> MakeMapList()
    {
        SceneObject& list = Make("MapList");
        Engine::RectTransform& content = Engine::UiObjects::Create(world, "Content", &list.GetTransform());
        auto& group = content.GetSceneObject().AddComponent<Engine::ToggleGroup>();
        auto& selector = list.AddComponent<UIMapSelector>();
        selector.m_Content = &content;
        selector.m_ToggleGroup = &group;
        selector.m_ToggleTemplate = shipped.LoadTemplate("UI/MapToggle");
        list.SetActive(true);
        std::vector<UIMapToggle*> toggles;
        // The rows exist as soon as the list is activated, so they are collected without running a
        // frame.
        for (Engine::Transform* child : content.GetChildren()) {
            toggles.push_back(child->GetSceneObject().GetComponent<UIMapToggle>());
        }
        return toggles;
    }

    void Advance(double seconds)
    {
        const double until = world.GetTime().time + seconds;
        // Runs whole frames, so tweens and coin flights move on with the game clock. The small
        // margin keeps rounding from adding a frame.
        while (world.GetTime().time + 1e-9 < until) {
            world.Step(GameTest::Frame);
        }
    }

    Engine::AssetStore shipped{FIVEFOLD_ASSETS_DIR};
    Engine::Tweens tweens;
    Game::GameManager* game = nullptr;
    Game::MapManager* maps = nullptr;
    Engine::Image* coinsBackground = nullptr;
    Engine::Text* coinsText = nullptr;
};

TEST_F(SelectionTest, TappingAMapMakesItCurrentAndStartsAGameOnItWithoutTouchingTheSave)
{
    // Starts the save at map 0 and taps map 1 later, so a tap that wrote to the save would be
    // noticed.
    Game::SaveManager::SetSavedMap(0);
    const std::vector<UIMapToggle*> toggles = MakeMapList();
    std::vector<std::string> titles;
    for (UIMapToggle* toggle : toggles) {
        titles.push_back(toggle->m_TitleText->GetText());
        EXPECT_FALSE(toggle->m_Selected->GetSceneObject().IsActiveSelf());
    }
    ASSERT_EQ(titles, (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(toggles[1]->Map(), maps->Maps()[1]);

    int willStart = 0;
    // The callable counts in a local of this test but stays subscribed after it. The fixture's
    // destructor clears the events before doing anything else.
    std::function<void()> onWillStart = [&] { ++willStart; };
    EventHandler::Subscribe("OnMatchWillStart", Corekit::Delegate<>::FromCallable(onWillStart));
    toggles[1]->GetComponent<Engine::Toggle>()->OnPointerClick(Engine::PointerEvent{});
    EXPECT_EQ(maps->CurrentMapData(), maps->Maps()[1]);
    EXPECT_EQ(Game::SaveManager::SavedMap(), 0);
    EXPECT_EQ(willStart, 1);
    EXPECT_FALSE(toggles[1]->m_Selected->GetSceneObject().IsActiveSelf());   // never shown
    ASSERT_TRUE(StepUntil([&] { return game->CurrentMatch() != nullptr; }));
    ASSERT_NE(maps->CurrentMap(), nullptr);
    EXPECT_EQ(maps->CurrentMap()->GetSceneObject().GetScene()->GetName(), "Scenes/MapB");

    // NEXT MAP goes on from the map chosen and played (Bravo to Charlie), not from the save.
    maps->OnMapCompleted();
    // Bravo is index 1, so going on from it gives 2. Going on from the saved 0 would have given 1.
    EXPECT_EQ(Game::SaveManager::SavedMap(), 2);
    EXPECT_EQ(maps->CurrentMapData(), maps->Maps()[2]);
}

TEST_F(SelectionTest, TheMapJustPlayedStartsAgainAtTheNextTap)
{
    // Alpha is loaded already, so the list (made in its scene) outlives the games.
    const std::vector<UIMapToggle*> toggles = MakeMapList();
    ASSERT_EQ(toggles.size(), 3u);
    Engine::Toggle* alpha = toggles[0]->GetComponent<Engine::Toggle>();
    for (int tap = 0; tap < 2; ++tap) {
        alpha->OnPointerClick(Engine::PointerEvent{});
        // The toggle is off again right after the tap, so the next tap switches it on just as the
        // first did. A toggle left on would not start the same map twice.
        EXPECT_FALSE(alpha->IsOn()) << tap;
        ASSERT_TRUE(StepUntil([&] { return game->CurrentMatch() != nullptr; })) << tap;
        game->EndGame();
    }
}

TEST_F(SelectionTest, TheCoinsTextFollowsTheStoreWhileEnabled)
{
    Coins::SetValue(1000);
    UICoins& coins = MakeCoins();
    EXPECT_EQ(coinsText->GetText(), "1000");
    Coins::SetValue(1250);
    EXPECT_EQ(coinsText->GetText(), "1250");
    Coins::SetValue(-5);   // refused by the store: the balance stays
    EXPECT_EQ(coinsText->GetText(), "1250");

    // While hidden the display drops its listener, so the 7 set next does not reach the text.
    // Enabling it again reads the store and catches up.
    coins.GetSceneObject().SetActive(false);
    Coins::SetValue(7);
    EXPECT_EQ(coinsText->GetText(), "1250");
    EXPECT_EQ(Coins::OnValueChanged().Count(), 0u);
    coins.GetSceneObject().SetActive(true);
    EXPECT_EQ(coinsText->GetText(), "7");
}

TEST_F(SelectionTest, TheBumpRisesAndWhitensTheDisplayAndRestoresItEvenWhenHiddenMeanwhile)
{
    UICoins& coins = MakeCoins();
    auto& rect = static_cast<Engine::RectTransform&>(coins.GetTransform());
    const Engine::Color start = coinsBackground->GetColor();
    coins.Animate();
    // Colour and height jump at once, before any frame; only the way back takes time.
    EXPECT_EQ(coinsBackground->GetColor(), UICoins::BumpColor);
    EXPECT_EQ(rect.GetAnchoredPosition(), Engine::Vec2(-120.0f, -40.0f + UICoins::BumpHeight));
    // Hidden in the middle of the bump, the display must still return to its old place and colour
    // instead of keeping the raised state.
    coins.GetSceneObject().SetActive(false);
    Advance(0.125);
    EXPECT_EQ(coinsBackground->GetColor(), start);
    EXPECT_EQ(rect.GetAnchoredPosition(), Engine::Vec2(-120.0f, -40.0f));
}

TEST_F(SelectionTest, ARewardIsCreditedInFullPartAtOnceAndTheRestAsTheCoinsLand)
{
    // What the coins cannot share equally is credited first. With 20 coins, 45 gives 5 at once and
    // 2 per coin, 15 gives everything at once and 0 per coin, and 60 gives nothing at once and 3
    // per coin.
    const struct {
        int amount;
        int atOnce;
    } cases[] = {{45, 5}, {15, 15}, {60, 0}};
    UICoins& coins = MakeCoins();
    SceneObject& rewardObject = Make("Reward");
    auto& reward = rewardObject.AddComponent<UICoinAnimation>();
    reward.m_CoinTemplate = shipped.LoadTemplate("UI/Coin");
    // The amount text sits on the reward object itself, so its children are the flying coins and
    // nothing else.
    reward.m_CoinsAmount = &rewardObject.AddComponent<Engine::Text>();
    rewardObject.SetActive(true);

    for (const auto& c : cases) {
        // Set before the listener is added, so the reset to 100 is not recorded as a credit.
        Coins::SetValue(100);
        std::vector<int> credits;
        int last = 100;
        std::function<void(int)> onCoins = [&](int value) {
            // The store reports the new balance, so the credit is the difference from the last
            // one. Shares of 0 are recorded as well, which is why the number of entries is the
            // same for all three amounts.
            credits.push_back(value - last);
            last = value;
        };
        // Kept in a variable so that the very same delegate can be removed at the end of the pass,
        // before the locals it writes to are gone.
        const auto listener = Corekit::Delegate<int>::FromCallable(onCoins);
        Coins::OnValueChanged().Add(listener);
        reward.Animate(coins, c.amount);
        EXPECT_EQ(reward.m_CoinsAmount->GetText(), "+" + std::to_string(c.amount));
        EXPECT_EQ(rewardObject.GetTransform().GetChildCount(), UICoinAnimation::CoinCount);
        EXPECT_EQ(Coins::Value(), 100 + c.atOnce) << c.amount;

        Advance(3.75);   // the longest flight: 1 s out, 2.5 s in
        EXPECT_EQ(Coins::Value(), 100 + c.amount) << c.amount;
        EXPECT_EQ(rewardObject.GetTransform().GetChildCount(), 0);
        // One credit at once, then one per landing coin, each the same share.
        ASSERT_EQ(credits.size(), 1u + UICoinAnimation::CoinCount) << c.amount;
        // Starts at 1 because entry 0 is the part credited at once, which differs from the coins'
        // shares.
        for (std::size_t i = 1; i < credits.size(); ++i) {
            EXPECT_EQ(credits[i], c.amount / UICoinAnimation::CoinCount) << c.amount;
        }
        Coins::OnValueChanged().Remove(listener);
    }
}

} // namespace
