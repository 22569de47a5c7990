// The UI manager's roots, the load screen, the start and exit buttons and the end-of-game
// window, on the game-flow fixture's base scene.
#include "../game/GameTestSupport.h"

#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/game/GameManager.h"
#include "src/game/RoundMode.h"
#include "src/game/SaveManager.h"
#include "src/ui/LoadScreen.h"
#include "src/ui/UIButtons.h"
#include "src/ui/UIManager.h"
#include "src/ui/UIWindows.h"
#include "src/ui/UiTypes.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiObjects.h"

using namespace UI;
using Controller::Events;
using Corekit::EventHandler;
using Engine::SceneObject;

namespace {

// Checks which screens and windows are shown as matches start, pause, end and restart, and what
// the buttons do in each state. The tests build small pieces of UI, most of them around the
// running game of the base scene, then click buttons or send the game's events and read back
// active flags, texts and counters. The presenter here stands in for the advertisement service and
// only counts requests, while ScreensTest counts match starts and ends in the same way.
class CountingPresenter final : public Game::IInterstitialPresenter {
public:
    // Registered for exactly as long as it lives, so a presenter declared in a test is gone from
    // the game when that test ends.
    CountingPresenter() { Register(this); }
    ~CountingPresenter() override { Unregister(this); }
    void ShowInterstitial() override { ++shown; }
    int shown = 0;
};

// Its two counters rise with OnMatchWillStart and OnMatchEnded, so a test can tell a click that
// did something from one that was ignored. They keep running through a test, and the base scene's
// own first match already counts as one start.
class ScreensTest : public GameTest::GameFixture {
protected:
    ScreensTest()
    {
        UI::RegisterUiTypes(Engine::TypeRegistry::Get());
        EventHandler::Subscribe(Events::OnMatchWillStart, Corekit::Delegate<>::FromCallable(onWillStart));
        EventHandler::Subscribe(Events::OnMatchEnded, Corekit::Delegate<>::FromCallable(onEnded));
    }
    // The subscribed callables capture this, so they are dropped before the members they count in
    // are destroyed.
    ~ScreensTest() override { Corekit::EventHandler::Clear(); }

    SceneObject& Make(const std::string& name, Engine::Transform* parent = nullptr)
    {
        SceneObject& o = Engine::UiObjects::Create(world, name, parent).GetSceneObject();
        o.SetActive(false);
        return o;
    }
    template <typename T>
    T& MakeButton(const std::string& name)
    {
        // The Button goes on before the behaviour, and the object is switched on after both, so
        // the behaviour finds its button when it comes alive. Click() relies on the same pairing.
        SceneObject& o = Make(name);
        o.AddComponent<Engine::Button>();
        T& behaviour = o.AddComponent<T>();
        o.SetActive(true);
        return behaviour;
    }
    static void Click(Engine::Component& c) { c.GetComponent<Engine::Button>()->Click(); }

    void StartFirstMatch()
    {
        LoadBaseScene();
        game = Game::GameManager::Instance();
        // CurrentMatch() is null outside a match, so it is tested before IsActive(). A match that
        // exists but is not active yet does not end the wait.
        ASSERT_TRUE(StepUntil([&] { return game->CurrentMatch() && game->CurrentMatch()->IsActive(); }));
    }

    Game::GameManager* game = nullptr;
    int willStart = 0;
    int ended = 0;
    std::function<void()> onWillStart = [this] { ++willStart; };
    std::function<void()> onEnded = [this] { ++ended; };
};

// Walks the roots through the running match, a pause, leaving for the menu and a second start,
// with one click that must be ignored in the match and one in the menu.
TEST_F(ScreensTest, TheRootsFollowTheMatchAndTheButtonsStartAndLeaveIt)
{
    SceneObject& menu = Make("Menu");
    SceneObject& match = Make("Match");
    SceneObject& input = Make("Input");
    // All three start active, so a root that is off later must have been switched off by the
    // manager.
    for (SceneObject* root : {&menu, &match, &input}) {
        root->SetActive(true);
    }
    SceneObject& managerObject = Make("UI");
    auto& manager = managerObject.AddComponent<UIManager>();
    manager.m_MenuUI = &menu;
    manager.m_GameUI = &match;
    manager.m_Input = &input;
    managerObject.SetActive(true);
    auto& start = MakeButton<UIStartButton>("Start");
    auto& exit = MakeButton<UIExitButton>("Exit");
    EXPECT_EQ(UIManager::Instance(), &manager);
    // Already hidden by the manager's activation, before any frame has run.
    EXPECT_FALSE(input.IsActiveSelf());

    const auto shown = [&] {
        // Joins the names of the active roots into one string, so each check covers all three at
        // once. The first two names carry a trailing space, hence "menu " and "match " in the
        // expectations.
        return std::string(menu.IsActiveSelf() ? "menu " : "") + (match.IsActiveSelf() ? "match " : "") +
               (input.IsActiveSelf() ? "input" : "");
    };
    StartFirstMatch();   // the base scene starts the first match by itself
    EXPECT_EQ(willStart, 1);
    EXPECT_EQ(shown(), "match input");
    // A pause takes away the input root alone; the match root stays visible behind it.
    EventHandler::Execute(Events::OnMatchPaused, true);
    EXPECT_EQ(shown(), "match ");
    EventHandler::Execute(Events::OnMatchPaused, false);
    EXPECT_EQ(shown(), "match input");

    Click(start);   // a match is running: nothing
    EXPECT_EQ(willStart, 1);
    Click(exit);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(game->CurrentMatch(), nullptr);
    EXPECT_EQ(shown(), "menu ");
    Click(exit);    // in the menu: nothing
    EXPECT_EQ(ended, 1);

    Click(start);
    EXPECT_EQ(willStart, 2);
    EXPECT_EQ(shown(), "");   // the load screen covers the loading
    ASSERT_TRUE(StepUntil([&] { return game->CurrentMatch() && game->CurrentMatch()->IsActive(); }));
    EXPECT_EQ(shown(), "match input");
}

// Complements the test above with a manager that has no menu or input root. The match root is
// still on after activation and goes off within the first step.
TEST_F(ScreensTest, TheMatchScreenIsHiddenBeforeTheFirstFrame)
{
    SceneObject& match = Make("Match");
    match.SetActive(true);
    SceneObject& managerObject = Make("UI");
    managerObject.AddComponent<UIManager>().m_GameUI = &match;
    managerObject.SetActive(true);
    EXPECT_TRUE(match.IsActiveSelf());
    world.Step(GameTest::Frame);
    EXPECT_FALSE(match.IsActiveSelf());
}

TEST_F(ScreensTest, TheLoadScreenStartsHiddenAndCentredAndEveryShowOrHideEmptiesTheBar)
{
    SceneObject& object = Make("Load");
    auto& rect = static_cast<Engine::RectTransform&>(object.GetTransform());
    // Deliberately off centre, so the zero position checked after activation can only come from
    // the screen itself.
    rect.SetAnchoredPosition(Engine::Vec2(300.0f, 80.0f));
    auto& bar = Engine::UiObjects::Create(world, "Bar", &object.GetTransform()).GetSceneObject().AddComponent<Engine::Image>();
    auto& screen = object.AddComponent<LoadScreen>();
    screen.m_ProgressBar = &bar;
    object.SetActive(true);
    EXPECT_FALSE(screen.IsShown());
    EXPECT_EQ(rect.GetAnchoredPosition(), Engine::Vec2(0.0f));

    // Each pass fills the bar again first, so the zero afterwards belongs to that one call. The
    // first pass also fills it while the screen is still hidden.
    for (const bool show : {true, false, true}) {
        screen.SetProgress(0.6f);
        EXPECT_FLOAT_EQ(bar.GetFillAmount(), 0.6f);
        screen.ShowOrHide(show);
        EXPECT_EQ(screen.IsShown(), show);
        EXPECT_FLOAT_EQ(bar.GetFillAmount(), 0.0f);
    }
    screen.m_ProgressBar = nullptr;
    screen.SetProgress(0.5f);   // no bar: nothing to fill
}

TEST_F(ScreensTest, TheFinishWindowShowsTheOutcomeHidesTheOtherWindowAndAsksForAnAdvertisement)
{
    StartFirstMatch();
    CountingPresenter ads;
    // The second case leaves m_ColorImage null, so the window must also open without an image to
    // colour.
    const struct {
        bool withColour;
        Game::GameFinish outcome;
        const char* text;
    } cases[] = {{true, Game::GameFinish::Win, "Victory"}, {false, Game::GameFinish::Lose, "Defeat"}};
    for (const auto& c : cases) {
        SceneObject& otherObject = Make("Other");
        auto& other = otherObject.AddComponent<UIBaseWindow>();
        otherObject.SetActive(true);
        // Opened first, so that the finish window has something to push aside.
        other.Show(false);
        ASSERT_TRUE(other.IsOpened());

        SceneObject& windowObject = Make("Finish");
        auto& window = windowObject.AddComponent<UIFinishWindow>();
        window.m_ResultText = &Engine::UiObjects::Create(world, "Text", &windowObject.GetTransform()).GetSceneObject().AddComponent<Engine::Text>();
        if (c.withColour) {
            window.m_ColorImage = &windowObject.AddComponent<Engine::Image>();
        }
        windowObject.SetActive(true);
        EXPECT_FALSE(window.IsOpened());
        EXPECT_FALSE(windowObject.IsActiveSelf());

        const int before = ads.shown;
        // The window's own object is inactive at this point, so it must be listening even while
        // hidden.
        EventHandler::Execute(Events::OnGameFinished, c.outcome);
        EXPECT_TRUE(window.IsOpened());
        EXPECT_TRUE(windowObject.IsActiveSelf());
        EXPECT_EQ(window.m_ResultText->GetText(), c.text);
        if (c.withColour) {
            EXPECT_EQ(window.m_ColorImage->GetColor(), Engine::Color(0x40 / 255.0f, 0xC0 / 255.0f, 0x40 / 255.0f, 1.0f));
        }
        EXPECT_FALSE(other.IsOpened());
        EXPECT_FALSE(otherObject.IsActiveSelf());
        EXPECT_EQ(UIWindowManager::Instance()->CurrentWindow(), &window);
        // Compared with the count from just before, since the presenter serves both cases: exactly
        // one request per finished game.
        EXPECT_EQ(ads.shown, before + 1);

        window.Show(false);   // showing the open window again keeps it open
        EXPECT_TRUE(window.IsOpened());
        // Both windows go before the next case. A finish window left over would hear the second
        // event too and blur the count of advertisements.
        world.DestroyImmediate(windowObject);
        world.DestroyImmediate(otherObject);
    }
}

// Finishes two matches, leaving the first by the restart button and the second by the next button,
// and compares the saved map after each.
TEST_F(ScreensTest, RestartKeepsTheMapAndNextAdvancesTheProgression)
{
    StartFirstMatch();
    // A known starting point: restart has to leave it at 0 and next has to raise it to 1.
    Game::SaveManager::SetSavedMap(0);
    SceneObject& windowObject = Make("Finish");
    auto& window = windowObject.AddComponent<UIFinishWindow>();
    // The buttons live outside the window so that they outlive it at the end of the test.
    SceneObject& buttons = Make("Buttons");
    buttons.SetActive(true);
    auto& restart = Engine::UiObjects::Create(world, "Restart", &buttons.GetTransform()).GetSceneObject().AddComponent<Engine::Button>();
    auto& next = Engine::UiObjects::Create(world, "Next", &buttons.GetTransform()).GetSceneObject().AddComponent<Engine::Button>();
    window.m_RestartButton = &restart;
    window.m_NextButton = &next;
    windowObject.SetActive(true);

    EventHandler::Execute(Events::OnGameFinished, Game::GameFinish::Draw);
    restart.Click();
    // The finished match is still running when the button is clicked, so one click both ends it
    // and starts another. That makes one end and, with the base scene's own, two starts.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(willStart, 2);
    EXPECT_FALSE(window.IsOpened());
    EXPECT_EQ(Game::SaveManager::SavedMap(), 0);
    // The new match must be active before it can be finished in its turn.
    ASSERT_TRUE(StepUntil([&] { return game->CurrentMatch() && game->CurrentMatch()->IsActive(); }));

    EventHandler::Execute(Events::OnGameFinished, Game::GameFinish::Lose);
    next.Click();
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(willStart, 3);
    EXPECT_FALSE(window.IsOpened());
    EXPECT_EQ(Game::SaveManager::SavedMap(), 1);

    world.DestroyImmediate(windowObject);
    // The destroyed window must have taken its listeners off both buttons, or a later click would
    // call into it.
    EXPECT_EQ(restart.OnClick().Count(), 0u);
    EXPECT_EQ(next.OnClick().Count(), 0u);
}

} // namespace
