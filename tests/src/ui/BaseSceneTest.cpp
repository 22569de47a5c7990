// The shipped base scene (assets/Scenes/Base.json): it loads without a problem, its screens are
// wired to each other and to the game's data, and it starts its first match by itself.
#include "UiTestSupport.h"

#include "src/character/PlayerCharacter.h"
#include "src/character/input/PlayerInput.h"
#include "src/game/GameData.h"
#include "src/game/GameManager.h"
#include "src/game/MapManager.h"
#include "src/game/SaveManager.h"
#include "src/ui/PlayerSettings.h"
#include "src/ui/UIManager.h"
#include "src/ui/UIPausePanel.h"
#include "src/ui/UIMapSelector.h"
#include "src/ui/UIRoundTimer.h"
#include "src/ui/UITeamDisplayBar.h"
#include "src/ui/UITeamScore.h"
#include "src/ui/UIWeaponSelect.h"
#include "src/ui/UIWindows.h"

#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/data/Validator.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiSystem.h"

#include <filesystem>
#include <set>

using namespace UI;

namespace {

class BaseSceneTest : public UiTest::UiFixture {
protected:
    BaseSceneTest()
    {
        Engine::RegisterPhysicsTypes(Engine::TypeRegistry::Get());
        Engine::AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
        m_prefs = std::filesystem::temp_directory_path() / ("fivefold-ui-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_prefs);
        Engine::PreferenceStore::Instance().Open(m_prefs.string());
        Engine::PreferenceStore::Instance().DeleteAll();
        world.AddSystem(ui);
        scenes.SetWaitForBuilds(true);   // map scenes build on the loading thread
    }
    ~BaseSceneTest() override
    {
        world.RemoveSystem(ui);
        Engine::PreferenceStore::Instance().Close();
        std::error_code ec;
        std::filesystem::remove_all(m_prefs, ec);
    }

    bool StepUntilMatchIsActive(const Game::GameManager& game)
    {
        for (int i = 0; i < 120 && !(game.CurrentMatch() && game.CurrentMatch()->IsActive()); ++i) {
            world.Step(UiTest::Frame);
        }
        return game.CurrentMatch() != nullptr;
    }

    // A tap (press and release) at a screen point, as the window would report it.
    void Tap(const Engine::Vec2& screen)
    {
        Engine::PointerEvent e;
        e.pointerId = 0;
        e.position = screen;
        e.phase = Engine::PointerPhase::Down;
        ui.HandlePointer(e);
        e.phase = Engine::PointerPhase::Up;
        ui.HandlePointer(e);
        world.Step(UiTest::Frame);
    }

    std::filesystem::path m_prefs;
    Engine::UiSystem ui;
    Engine::PhysicsWorld physics{world};
    Engine::SceneManager scenes{world, Engine::AssetStore::Main()};
};

TEST_F(BaseSceneTest, LoadsWiredAndStartsTheFirstMatchByItself)
{
    Engine::Log::ScopedCapture capture;
    Engine::Scene* scene = scenes.LoadScene("Scenes/Base");
    ASSERT_NE(scene, nullptr);
    for (const Engine::Log::Entry& e : capture.Entries()) {
        EXPECT_NE(e.level, Engine::Log::Level::Error) << e.message;
    }

    UIManager* ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->m_Input && ui->m_GameUI && ui->m_MenuUI && ui->CoinsUI() && ui->LoadScreen());
    EXPECT_FALSE(ui->LoadScreen()->IsShown());
    EXPECT_FALSE(ui->m_Input->IsActiveSelf());

    const auto* clock = world.FindFirstObjectOfType<UIRoundTimer>();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->changeStep, -1);
    EXPECT_EQ(clock->endValue, 0);
    std::vector<UITeamScore*> scores;
    world.FindObjectsOfType(scores);
    std::set<const Game::TeamData*> teams;
    for (const UITeamScore* s : scores) {
        ASSERT_TRUE(s->m_Team && s->m_ScoreText);
        teams.insert(s->m_Team.Get());
    }
    EXPECT_EQ(teams.size(), 2u);

    // Before the first frame the manager starts a game: the menu and the match screen go.
    world.Step(UiTest::Frame);
    EXPECT_FALSE(ui->m_MenuUI->IsActiveSelf());
    EXPECT_FALSE(ui->m_GameUI->IsActiveSelf());
    EXPECT_EQ(UIWindowManager::Instance()->CurrentWindow(), nullptr);

    // The hidden weapon screen already lists the shipped weapons, in order.
    std::vector<UIWeaponSelect*> selects;
    world.FindObjectsOfType(selects);   // active ones only: it is hidden
    EXPECT_TRUE(selects.empty());
    EXPECT_EQ(UIWeaponSelect::SortedWeapons().size(), Game::GameData::Main()->Weapons().size());
}

TEST_F(BaseSceneTest, TheExitAndPlayButtonsTakeTapsWhereTheyAreDrawn)
{
    Engine::Log::ScopedCapture quiet;   // the shipped game may not have its maps yet
    ASSERT_NE(scenes.LoadScene("Scenes/Base"), nullptr);
    Game::GameManager* game = Game::GameManager::Instance();
    ASSERT_TRUE(StepUntilMatchIsActive(*game));
    world.Step(UiTest::Frame);
    UIManager* screens = UIManager::Instance();
    ASSERT_TRUE(screens->m_GameUI->IsActiveSelf());

    Tap(Engine::Vec2(79.0f, 498.0f));    // EXIT, top left of the match screen (1280 x 600)
    EXPECT_EQ(game->CurrentMatch(), nullptr);
    EXPECT_TRUE(screens->m_MenuUI->IsActiveSelf());
    EXPECT_FALSE(screens->m_GameUI->IsActiveSelf());

    Tap(Engine::Vec2(640.0f, 81.0f));    // PLAY, bottom centre of the menu
    EXPECT_FALSE(screens->m_MenuUI->IsActiveSelf());

    // The first map tile starts its map at every tap, the map just played included.
    Game::MapManager* maps = Game::MapManager::Instance();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(StepUntilMatchIsActive(*game));
        Tap(Engine::Vec2(79.0f, 498.0f));
        ASSERT_TRUE(screens->m_MenuUI->IsActiveSelf());
        Tap(Engine::Vec2(380.0f, 290.0f));   // Courtyard, left of the map list
        EXPECT_FALSE(screens->m_MenuUI->IsActiveSelf()) << round;
        EXPECT_EQ(maps->CurrentMapData(), maps->Maps()[0]) << round;
    }
}

TEST_F(BaseSceneTest, TheOpenFinishWindowTakesEveryTapAndItsRestartPlaysOn)
{
    Engine::Log::ScopedCapture quiet;
    ASSERT_NE(scenes.LoadScene("Scenes/Base"), nullptr);
    Game::GameManager* game = Game::GameManager::Instance();
    ASSERT_TRUE(StepUntilMatchIsActive(*game));
    world.Step(UiTest::Frame);
    Corekit::EventHandler::Execute(Controller::Events::OnGameFinished, Game::GameFinish::Win);
    UIBaseWindow* window = UIWindowManager::Instance()->CurrentWindow();
    ASSERT_TRUE(window && window->IsOpened());

    // The HUD's EXIT lies outside the panel: the dimmed backdrop takes the tap.
    Tap(Engine::Vec2(79.0f, 498.0f));
    EXPECT_NE(game->CurrentMatch(), nullptr);
    EXPECT_TRUE(window->IsOpened());

    Tap(Engine::Vec2(510.0f, 196.0f));   // RESTART, bottom left of the panel
    EXPECT_FALSE(window->IsOpened());
    EXPECT_TRUE(StepUntilMatchIsActive(*game));
}

TEST_F(BaseSceneTest, TheScreensDocumentsValidate)
{
    for (const std::string& problem : Engine::ValidateAssets(FIVEFOLD_ASSETS_DIR)) {
        const bool mine = problem.find("/UI/") != std::string::npos || problem.find("Scenes/Base.json") != std::string::npos;
        EXPECT_FALSE(mine) << problem;
    }
}

// The mouse is captured only while a round is played, and the pause panel (here opened by
// losing focus) stops game time and lets the pointer go; SETTINGS and BACK go there and back,
// RESUME plays on, EXIT TO MENU ends the match with time running again.
TEST_F(BaseSceneTest, ThePauseStopsTimeAndReleasesThePointerUntilResumeOrExit)
{
    Engine::Log::ScopedCapture quiet;
    ASSERT_NE(scenes.LoadScene("Scenes/Base"), nullptr);
    Game::GameManager* game = Game::GameManager::Instance();
    ASSERT_TRUE(StepUntilMatchIsActive(*game));
    world.Step(UiTest::Frame);
    UIManager* screens = UIManager::Instance();
    auto* choice = world.FindFirstObjectOfType<UIWeaponSelect>();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(screens->IsRoundInPlay());   // choosing a weapon: the pointer is free
    choice->Select(UIWeaponSelect::SortedWeapons().front());
    world.Step(UiTest::Frame);
    EXPECT_TRUE(screens->IsRoundInPlay());

    UIPauseControl* pause = world.FindFirstObjectOfType<UIPauseControl>();
    ASSERT_TRUE(pause && pause->m_PausePanel && pause->m_SettingsPanel);
    auto* playerInput = Controller::Character::PlayerCharacter::Local()->GetComponent<Controller::Character::PlayerInput>();
    ASSERT_FALSE(playerInput->IsPaused());
    world.NotifyFocus(false);
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_TRUE(playerInput->IsPaused());   // keys on the panel start nothing
    EXPECT_TRUE(pause->m_PausePanel->IsOpened());
    EXPECT_FALSE(screens->IsRoundInPlay());
    const double frozen = world.GetTime().time;
    for (int i = 0; i < 8; ++i) world.Step(UiTest::Frame);
    EXPECT_EQ(world.GetTime().time, frozen);

    const Engine::Vec2 settings{640.0f, 260.0f}, back{640.0f, 61.0f}, resume{640.0f, 352.0f}, exit{640.0f, 168.0f};
    Tap(settings);
    EXPECT_TRUE(pause->m_SettingsPanel->IsOpened());
    EXPECT_FALSE(pause->m_PausePanel->IsOpened());
    Tap(back);
    EXPECT_TRUE(pause->m_PausePanel->IsOpened());
    EXPECT_TRUE(pause->IsPaused());
    Tap(resume);
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(playerInput->IsPaused());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(screens->IsRoundInPlay());
    world.Step(UiTest::Frame);
    EXPECT_GT(world.GetTime().time, frozen);

    pause->Pause();
    Tap(exit);
    EXPECT_EQ(game->CurrentMatch(), nullptr);
    EXPECT_TRUE(screens->m_MenuUI->IsActiveSelf());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(screens->IsRoundInPlay());
    pause->Pause();   // nothing to pause in the menu
    EXPECT_FALSE(pause->IsPaused());

    // The menu's SETTINGS opens the same panel; BACK closes it without pausing anything.
    Tap(Engine::Vec2(986.0f, 68.0f));
    EXPECT_TRUE(pause->m_SettingsPanel->IsOpened());
    Tap(back);
    EXPECT_FALSE(pause->m_SettingsPanel->IsOpened());
    EXPECT_FALSE(pause->m_PausePanel->IsOpened());
}

// Each step is stored at once and reaches the input layer; sensitivities and volumes stop at
// their ends, choices go round.
TEST_F(BaseSceneTest, SettingsStepWithinTheirRangesAndApplyAtOnce)
{
    Engine::Input input;
    struct Case {
        Setting setting;
        int direction;
        int steps;
        const char* shown;
    };
    const Case cases[] = {
        {Setting::MouseSensitivity, +1, 20, "x3.00"},
        {Setting::MouseSensitivity, -1, 2, "x2.50"},
        {Setting::TouchSensitivity, -1, 20, "x0.25"},
        {Setting::MasterVolume, -1, 3, "70%"},
        {Setting::EffectsVolume, -1, 20, "0%"},
        {Setting::InvertLook, +1, 1, "ON"},
        {Setting::BotSkill, +1, 2, "EASY"},
        {Setting::BotSkill, -1, 1, "HARD"},
        {Setting::FirstPerson, +1, 1, "THIRD"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.steps; ++i) PlayerSettings::Step(c.setting, c.direction);
        EXPECT_EQ(PlayerSettings::Format(c.setting), c.shown) << static_cast<int>(c.setting);
    }
    using Game::SaveManager;
    EXPECT_FLOAT_EQ(SaveManager::LookSensitivity(SaveManager::LookDevice::Mouse), 2.5f);
    EXPECT_EQ(SaveManager::BotSkill(), 2);
    EXPECT_FALSE(SaveManager::IsFirstPersonSaved());
    EXPECT_FLOAT_EQ(input.GetLookTuning().mouse, 2.5f);
    EXPECT_FLOAT_EQ(input.GetLookTuning().touch, 0.25f);
    EXPECT_TRUE(input.GetLookTuning().invertY);

    // Values stored out of range (another build, a hand edit) read as the defaults.
    Engine::PreferenceStore::Instance().SetFloat(SaveManager::MasterVolumeKey, 7.0f);
    Engine::PreferenceStore::Instance().SetInt(SaveManager::BotSkillKey, 9);
    EXPECT_EQ(PlayerSettings::Format(Setting::MasterVolume), "100%");
    EXPECT_EQ(SaveManager::BotSkill(), 1);
}

} // namespace
