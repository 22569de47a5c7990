// The match HUD and the weapon choice on a real match: the game-flow fixture's base scene and
// map A (two teams of five, rounds of 30 s with a 5 s pause, 3 points to win), with the HUD's
// elements built around it and the row templates the game ships (assets/UI).
#include "../game/GameTestSupport.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/GameManager.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamManager.h"
#include "src/items/Inventory.h"
#include "src/items/Item.h"
#include "src/ui/UIKillFeed.h"
#include "src/ui/UIRoundResult.h"
#include "src/ui/TeamSide.h"
#include "src/ui/UIRoundTimer.h"
#include "src/ui/UITeamAliveCounter.h"
#include "src/ui/UITeamDisplayBar.h"
#include "src/ui/UITeamScore.h"
#include "src/ui/UITeammateMarkers.h"
#include "src/ui/UIWeaponSelect.h"
#include "src/ui/UiHelpers.h"
#include "src/ui/UiTypes.h"

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiObjects.h"

#include <algorithm>
#include <string>

using namespace UI;
using Controller::RoundEvents;
using Controller::Character::BaseCharacter;
using Controller::Character::PlayerCharacter;
using Corekit::EventHandler;
using Engine::SceneObject;
using Engine::Text;

namespace {

// Runs real matches frame by frame and reads back what the HUD shows: texts, colours, row counts
// and active flags. The constructor builds the HUD before any scene is loaded; StartMatch then
// loads the base scene, waits for the first preparation and fills game and mode, so a test calls
// it before anything else. From there Advance lets game time pass and Kill deals lethal damage,
// and the HUD mostly has to follow through the game's own events. The fixture listens to two of
// those events itself, counting preparations and noting the time of each weapon equip.
class MatchHudTest : public GameTest::GameFixture {
protected:
    MatchHudTest()
    {
        // Registered before BuildHud runs, because the row templates loaded there carry UI
        // components such as UITeamDisplayBarItem.
        UI::RegisterUiTypes(Engine::TypeRegistry::Get());
        // Tests compare these pointers directly with the teams the characters report, so both must
        // be the very assets the game uses. They are also needed before BuildHud, which hands them
        // to the score, counter and bar elements.
        red = Engine::AssetStore::Main().Load<Game::TeamData>("Teams/Red");
        blue = Engine::AssetStore::Main().Load<Game::TeamData>("Teams/Blue");
        // onPrepare and onEquip are members with initialisers, so both are ready by the time the
        // constructor body subscribes them.
        EventHandler::Subscribe(RoundEvents::OnRoundPrepare, Corekit::Delegate<>::FromCallable(onPrepare));
        EventHandler::Subscribe(RoundEvents::OnPlayerEquipRoundWeapon, Corekit::Delegate<>::FromCallable(onEquip));
        BuildHud();
    }
    // The subscribed callables capture this. The destructor body runs before the members are
    // destroyed, so the subscriptions are dropped while the callables still exist.
    ~MatchHudTest() override { Corekit::EventHandler::Clear(); }

    // An inactive UI object: components added to it see their fields set before OnCreate.
    SceneObject& Make(const std::string& name, Engine::Transform* parent = nullptr)
    {
        SceneObject& o = Engine::UiObjects::Create(world, name, parent).GetSceneObject();
        o.SetActive(false);
        return o;
    }
    // Adds the Text before the behaviour, on the same object, and hands it back through the text
    // reference so that a test can read it later. The round clock depends on this pairing: it is
    // given no text field in BuildHud, yet clockText shows its time.
    template <typename T>
    T& WithText(SceneObject& o, Text*& text)
    {
        text = &o.AddComponent<Text>();
        return o.AddComponent<T>();
    }

    // Assembles the tree with its objects inactive and switches it on at the end. Any new element
    // must have its fields assigned before that point, as the components read them when they come
    // alive.
    void BuildHud()
    {
        hud = &Make("Hud");
        SceneObject& clockObject = Make("Clock", &hud->GetTransform());
        clock = &WithText<UIRoundTimer>(clockObject, clockText);
        // A step of -1 towards 0 makes the clock count down: 29 s into a 30 s round it reads
        // 00:01.
        clock->changeStep = -1;
        clock->endValue = 0;

        // The table holds the addresses of the fixture's own pointers, so one loop body builds
        // both teams' elements and still fills redScore, blueAlive and the rest.
        const struct {
            const Game::TeamData* team;
            Text** score;
            Text** alive;
        } teams[] = {{red, &redScore, &redAlive}, {blue, &blueScore, &blueAlive}};
        for (const auto& t : teams) {
            SceneObject& s = Make("Score", &hud->GetTransform());
            auto& score = WithText<UITeamScore>(s, *t.score);
            score.m_Team = t.team;
            score.m_ScoreText = *t.score;
            SceneObject& a = Make("Alive", &hud->GetTransform());
            auto& alive = WithText<UITeamAliveCounter>(a, *t.alive);
            alive.m_Team = t.team;
            alive.m_CounterText = *t.alive;
        }

        SceneObject& barObject = Make("RedBar", &hud->GetTransform());
        // The icons get a container of their own. Icons() treats each child as an item, so nothing
        // else may be placed under it.
        redIcons = &Engine::UiObjects::Create(world, "Icons", &barObject.GetTransform());
        bar = &barObject.AddComponent<UITeamDisplayBar>();
        bar->m_Team = red;
        bar->m_Content = redIcons;
        bar->m_ItemTemplate = shipped.LoadTemplate("UI/TeamDisplayBarItem");

        SceneObject& feedObject = Make("KillFeed", &hud->GetTransform());
        // The number of children here is what the tests count as lines shown, so this container
        // too holds rows and nothing else.
        feedLines = &Engine::UiObjects::Create(world, "Lines", &feedObject.GetTransform());
        auto& feed = feedObject.AddComponent<UIKillFeed>();
        feed.m_Content = feedLines;
        feed.m_ItemTemplate = shipped.LoadTemplate("UI/KillFeedItem");

        SceneObject& bannerObject = Make("RoundResult", &hud->GetTransform());
        banner = &WithText<UIRoundResult>(bannerObject, bannerText);
        banner->m_ResultText = bannerText;
        bannerColor = &Engine::UiObjects::Create(world, "Colour", &bannerObject.GetTransform()).GetSceneObject().AddComponent<Engine::Image>();
        banner->m_ColorImage = bannerColor;

        SceneObject& selectObject = Make("WeaponSelect", &hud->GetTransform());
        weaponRows = &Engine::UiObjects::Create(world, "Rows", &selectObject.GetTransform());
        weapons = &selectObject.AddComponent<UIWeaponSelect>();
        weapons->m_Content = weaponRows;
        weapons->m_ItemTemplate = shipped.LoadTemplate("UI/WeaponSelectItem");

        // The children are switched on while their parent is still inactive, which leaves them
        // inactive in the hierarchy. Activating the root afterwards brings the whole HUD up
        // together, with every element already in place.
        for (Engine::Transform* child : hud->GetTransform().GetChildren()) {
            child->GetSceneObject().SetActive(true);
        }
        hud->SetActive(true);
    }

    // Base scene, then frames until the first preparation.
    void StartMatch()
    {
        LoadBaseScene();
        game = Game::GameManager::Instance();
        // prepares is raised by onPrepare, so the wait ends with the first OnRoundPrepare. A
        // failing ASSERT returns from this helper only; the calling test would carry on.
        ASSERT_TRUE(StepUntil([&] { return prepares > 0; }));
        // mode is taken from the match current at this moment and is not updated again. A test
        // that calls Restart must not go on using it for the new match.
        ASSERT_TRUE(game->CurrentMatch()->TryGetMode(mode));
    }

    // Frames of the fixture's delta until `seconds` more of game time have passed.
    void Advance(double seconds)
    {
        // The 1e-9 absorbs rounding in the summed frame times. If the clock reads 4.9999999999 for
        // a target of 5, the gap of 1e-10 is below the margin and the loop stops instead of
        // running one frame too many. With 0 seconds no frame runs at all, which the kill feed's
        // step table uses.
        const double until = world.GetTime().time + seconds;
        while (world.GetTime().time + 1e-9 < until) {
            world.Step(GameTest::Frame);
        }
    }

    std::vector<BaseCharacter*> Members(const Game::TeamData* team) const
    {
        // Returns a copied list of plain pointers, so a test can kill the members while looping
        // over it without touching the manager's own list. The manager's result is dereferenced
        // unchecked: call this only once the teams have been dealt.
        std::vector<BaseCharacter*> out;
        for (const auto& ref : *Game::TeamManager::Instance()->GetTeamCharacters(team)) {
            out.push_back(ref->Character());
        }
        return out;
    }
    BaseCharacter* SomeBot(const Game::TeamData* team) const
    {
        // Takes the first member who is not the local player, or null when there is none. Tests
        // want a bot because the player's own death ends the round.
        for (BaseCharacter* c : Members(team)) {
            if (c != PlayerCharacter::Local()) {
                return c;
            }
        }
        return nullptr;
    }
    static void Kill(BaseCharacter& victim, BaseCharacter* killer)
    {
        // The damage goes through Health as any hit would, so the death reaches the HUD by the
        // normal route. The tests read the results right after this call with no frame in between,
        // so 1000 has to be enough for one hit. Without a killer the originator is null.
        victim.Health()->ApplyDamage(1000, Engine::Vec3(0.0f), Engine::Vec3(0.0f, 0.0f, 1.0f),
                                        killer ? &killer->GetSceneObject() : nullptr, nullptr, nullptr, false);
    }
    std::vector<UITeamDisplayBarItem*> Icons() const
    {
        std::vector<UITeamDisplayBarItem*> out;
        for (Engine::Transform* child : redIcons->GetChildren()) {
            out.push_back(child->GetSceneObject().GetComponent<UITeamDisplayBarItem>());
        }
        return out;
    }
    std::vector<std::int32_t> IconIds() const   // ids, not addresses: memory is reused
    {
        std::vector<std::int32_t> out;
        for (UITeamDisplayBarItem* icon : Icons()) {
            out.push_back(icon->GetInstanceId());
        }
        return out;
    }
    UITeamDisplayBarItem* IconOf(const BaseCharacter* character) const
    {
        // Finds the icon through the member it stands for, not by its position. Icons without a
        // member are skipped, and null means that nobody in the bar is this character.
        for (UITeamDisplayBarItem* icon : Icons()) {
            if (icon->Member() && icon->Member()->Character() == character) {
                return icon;
            }
        }
        return nullptr;
    }

    // A second store, opened on the game's own asset folder, supplies the row templates, while the
    // teams come from AssetStore::Main().
    Engine::AssetStore shipped{FIVEFOLD_ASSETS_DIR};
    const Game::TeamData* red = nullptr;
    const Game::TeamData* blue = nullptr;
    Game::GameManager* game = nullptr;
    Game::RoundMode* mode = nullptr;

    // The pointers from here to weaponRows are borrowed from objects living in the world.
    // Destroying the HUD leaves those beneath it dangling, so a test that does so must not read
    // them afterwards.
    SceneObject* hud = nullptr;
    UIRoundTimer* clock = nullptr;
    Text* clockText = nullptr;
    Text* redScore = nullptr;
    Text* blueScore = nullptr;
    Text* redAlive = nullptr;
    Text* blueAlive = nullptr;
    UITeamDisplayBar* bar = nullptr;
    Engine::RectTransform* redIcons = nullptr;
    Engine::RectTransform* feedLines = nullptr;
    UIRoundResult* banner = nullptr;
    Text* bannerText = nullptr;
    // This text and otherAliveText stay null except in the test of the own and other sides, which
    // builds the elements for them.
    Text* ownScoreText = nullptr;
    Text* otherAliveText = nullptr;
    Engine::Image* bannerColor = nullptr;
    UIWeaponSelect* weapons = nullptr;
    Engine::RectTransform* weaponRows = nullptr;

    int prepares = 0;
    // One entry per OnPlayerEquipRoundWeapon, in game time, so the size also tells how many
    // choices have been made.
    std::vector<double> equipTimes;
    std::function<void()> onPrepare = [this] { ++prepares; };
    std::function<void()> onEquip = [this] { equipTimes.push_back(world.GetTime().time); };
};

// Follows one whole cycle without any action. Counted from the preparation, the weapon is picked
// at 5 s, the round is drawn at 35 s and the next preparation comes at 40 s.
TEST_F(MatchHudTest, TheClockEndsTheRoundAtItsTimeAndThePauseLeadsToTheNextPreparation)
{
    StartMatch();
    EXPECT_EQ(redScore->GetText(), "0");
    EXPECT_EQ(blueScore->GetText(), "0");
    EXPECT_EQ(redAlive->GetText(), "5");
    EXPECT_EQ(clockText->GetText(), "00:00");
    ASSERT_TRUE(weapons->GetSceneObject().IsActiveInHierarchy());

    // Nobody chooses: a weapon is picked after 5 s and the round starts.
    const double prepared = world.GetTime().time;
    Advance(5.0);
    ASSERT_EQ(equipTimes.size(), 1u);
    // The pick can only fall on a frame, so its time may be off by up to one frame.
    EXPECT_NEAR(equipTimes[0] - prepared, 5.0, GameTest::Frame);
    EXPECT_FALSE(weapons->GetSceneObject().IsActiveInHierarchy());
    ASSERT_TRUE(mode->CurrentRound());
    EXPECT_EQ(clockText->GetText(), "00:30");
    // Keeps shared ownership of this round, so its result can still be read after the mode has
    // finished with it.
    const std::shared_ptr<Game::Round> round = mode->CurrentRound();

    // Nobody dies: the clock's time-out makes the round a draw, one point each.
    Advance(29.0);
    EXPECT_EQ(clockText->GetText(), "00:01");
    EXPECT_EQ(round->Result, Game::GameFinish::None);
    EXPECT_FALSE(banner->GetSceneObject().IsActiveSelf());
    Advance(1.0);
    // Between this check and the previous one lies only the last second of the 30, so the draw
    // must come from the time-out and not earlier.
    EXPECT_EQ(round->Result, Game::GameFinish::Draw);
    EXPECT_EQ(redScore->GetText(), "1");
    EXPECT_EQ(blueScore->GetText(), "1");
    EXPECT_TRUE(banner->GetSceneObject().IsActiveSelf());
    // The clock that just ran down the round now counts the pause, starting from 5 s.
    EXPECT_EQ(clockText->GetText(), "00:05");

    // The pause ends on the same clock: banner down, next preparation, weapon choice up.
    Advance(4.0);
    // After 4 of the 5 s there is still only the first preparation. The second has to come within
    // the last second, not as soon as the round ends.
    EXPECT_EQ(prepares, 1);
    Advance(1.0);
    EXPECT_EQ(prepares, 2);
    EXPECT_FALSE(banner->GetSceneObject().IsActiveSelf());
    EXPECT_TRUE(weapons->GetSceneObject().IsActiveInHierarchy());
}

// Plays two rounds in one match, one won and one lost, so the second result also proves that the
// banner drops the first one's text and colour.
TEST_F(MatchHudTest, TheBannerShowsEachRoundsResultFromThePlayersSide)
{
    StartMatch();
    // The player may be dealt to either team, so the expected texts are chosen from the actual
    // team and not fixed to red or blue.
    const Game::TeamData* mine = PlayerCharacter::Local()->GetComponent<Game::TeamMember>()->Team();
    const Game::TeamData* theirs = mine == red ? blue : red;
    Text* myScore = mine == red ? redScore : blueScore;

    Advance(5.0);
    // The fifth death wipes the team out and ends the round inside the Kill call. Banner and score
    // are therefore checked without running a frame.
    for (BaseCharacter* c : Members(theirs)) {
        Kill(*c, PlayerCharacter::Local());
    }
    EXPECT_TRUE(banner->GetSceneObject().IsActiveSelf());
    EXPECT_EQ(bannerText->GetText(), "Round won");
    EXPECT_EQ(bannerColor->GetColor(), Engine::Color(0x40 / 255.0f, 0xC0 / 255.0f, 0x40 / 255.0f, 1.0f));
    EXPECT_EQ(myScore->GetText(), "1");

    Advance(5.0 + 5.0);   // pause, then the next automatic choice
    // A second equip shows that the next round has begun. Without this check the kill below could
    // land in the preparation and prove nothing about a lost round.
    ASSERT_EQ(equipTimes.size(), 2u);
    Kill(*PlayerCharacter::Local(), nullptr);   // the player's death loses the round at once
    EXPECT_EQ(bannerText->GetText(), "Round lost");
    // The same banner was green one round earlier, so white has to be set again for a loss and
    // cannot be left over.
    EXPECT_EQ(bannerColor->GetColor(), Engine::Color::White);
    EXPECT_EQ(myScore->GetText(), "1");
    EXPECT_EQ((mine == red ? blueScore : redScore)->GetText(), "1");
}

// Checks the order of the rows, the picture on a row, and then a click made while the automatic
// choice is still counting down.
TEST_F(MatchHudTest, TheWeaponListIsSortedAndAChoiceArmsThePlayerAndCancelsTheAutomaticOne)
{
    StartMatch();
    std::vector<std::string> titles;
    for (Engine::Transform* row : weaponRows->GetChildren()) {
        titles.push_back(row->GetSceneObject().GetComponent<UIWeaponSelectItem>()->m_TitleText->GetText());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Pistol", "Rifle"}));   // by Order: 1, 2

    // A row shows its model's picture; the fixture's weapons have none and keep the row
    // template's placeholder.
    const Engine::Sprite* placeholder = weaponRows->GetChild(0)->GetSceneObject().GetComponent<UIWeaponSelectItem>()->m_IconImage->GetSprite();
    EXPECT_NE(placeholder, nullptr);
    // The row made below shows these two locals, which end with the test while the world lives on
    // in the fixture. That is why the row is destroyed before the test goes on.
    Engine::Sprite picture;
    Controller::Items::WeaponModel pictured;
    pictured.SetIcon(&picture);
    // Cloned from the template that the list itself uses, so this row starts with the same
    // placeholder, and Initialize has to replace it.
    auto* extra = UI::CloneInto<UIWeaponSelectItem>(weapons->m_ItemTemplate, weaponRows, "test");
    ASSERT_NE(extra, nullptr);
    extra->Initialize(*weapons, pictured);
    EXPECT_EQ(extra->m_IconImage->GetSprite(), &picture);
    Engine::World::Current().DestroyImmediate(extra->GetSceneObject());

    // 2 s into the 5 s of the choice, so the automatic pick is still pending when the button is
    // clicked.
    Advance(2.0);
    UIWeaponSelectItem* pistol = weaponRows->GetChild(0)->GetSceneObject().GetComponent<UIWeaponSelectItem>();
    pistol->GetSceneObject().GetComponent<Engine::Button>()->Click();
    ASSERT_EQ(equipTimes.size(), 1u);
    const auto& items = PlayerCharacter::Local()->GetSceneObject().GetComponent<Controller::Items::CharacterInventory>()->Items();
    // Exactly one item: the click arms the player at once, before any frame, and nothing else is
    // in the inventory.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->Model(), pistol->Model());
    // No routine may be left on the list, since a countdown still running would pick a second
    // weapon.
    EXPECT_EQ(weapons->RunningRoutineCount(), 0);
    // This ends 12 s after the preparation, well past the automatic pick at 5 s but still inside
    // the 30 s round. A second entry could therefore only come from a countdown that was not
    // cancelled.
    Advance(10.0);
    EXPECT_EQ(equipTimes.size(), 1u);
}

// Follows the icons, counters and kill lines through two deaths and on into the next preparation,
// when the team is alive again.
TEST_F(MatchHudTest, DeathsDimIconsRecountEveryTeamAndAddKillLinesThatExpire)
{
    StartMatch();
    ASSERT_EQ(Icons().size(), 5u);
    // Kept to show at the end that reviving the team reuses the icons instead of making new ones.
    const std::vector<std::int32_t> iconsAtStart = IconIds();
    Advance(5.0);   // the round starts

    // Both are bots, since the player's death would end the round and stop the rest of the test.
    BaseCharacter* victim = SomeBot(red);
    BaseCharacter* killer = SomeBot(blue);
    ASSERT_TRUE(victim && killer);
    // Blue loses nobody here, so its text would read 5 with or without an update. Overwriting it
    // first makes a real recount visible.
    blueAlive->SetText("stale");
    Kill(*victim, killer);
    EXPECT_EQ(redAlive->GetText(), "4");
    EXPECT_EQ(blueAlive->GetText(), "5");   // recounted on a death in the other team
    ASSERT_NE(IconOf(victim), nullptr);
    EXPECT_FLOAT_EQ(IconOf(victim)->m_IconImage->GetColor().a, UITeamDisplayBarItem::DeadAlpha);

    ASSERT_EQ(feedLines->GetChildCount(), 1);
    const auto* line = feedLines->GetChild(0)->GetSceneObject().GetComponent<UIKillFeedItem>();
    EXPECT_EQ(line->m_OriginatorOwnerTitle->GetText(), killer->Nickname());
    EXPECT_EQ(line->m_TargetTitle->GetText(), victim->Nickname());

    Advance(1.0);
    BaseCharacter* second = nullptr;
    // Takes a blue bot other than the killer, so the two lines involve three different characters.
    for (BaseCharacter* c : Members(blue)) {
        if (c != killer && c != PlayerCharacter::Local()) {
            second = c;
        }
    }
    ASSERT_NE(second, nullptr);
    Kill(*second, nullptr);   // no killer: the line still names the victim
    EXPECT_EQ(feedLines->GetChildCount(), 2);
    Advance(0.5);
    EXPECT_EQ(feedLines->GetChildCount(), 1);   // the first line, 1.5 s old, is gone
    // Now 2.5 s after the first death and 1.5 s after the second, so the second line has had its
    // full time as well.
    Advance(1.0);
    EXPECT_EQ(feedLines->GetChildCount(), 0);

    // The round runs out and the pause ends: everyone is revived, the icons come back, and the
    // icons are the ones made at match start.
    Advance(30.0 + 5.0);
    EXPECT_FLOAT_EQ(IconOf(victim)->m_IconImage->GetColor().a, 1.0f);
    EXPECT_EQ(IconIds(), iconsAtStart);
    EXPECT_EQ(redAlive->GetText(), "5");
}

// Kills eight bots against six kept rows and compares the names shown after each step of a timed
// table, then checks by id that the rows were reused.
TEST_F(MatchHudTest, KillLinesAreKeptRowsShownNewestLastAndABurstTakesOverTheOldest)
{
    StartMatch();
    Advance(5.0);   // the round starts
    std::vector<BaseCharacter*> victims;   // four of each team's bots: no team is wiped out
    for (const Game::TeamData* team : {red, blue}) {
        int taken = 0;
        for (BaseCharacter* c : Members(team)) {
            // The player's team has four bots besides the player and the other team has five, so
            // one member of each is left standing and the round goes on. Entries 0 to 3 are red, 4
            // to 7 blue.
            if (c != PlayerCharacter::Local() && taken < 4) {
                victims.push_back(c);
                ++taken;
            }
        }
    }
    ASSERT_EQ(victims.size(), 8u);
    // Reads the names in child order, which is the order on screen, so comparing the lists also
    // checks that the newest line comes last.
    const auto shownVictims = [&] {
        std::vector<std::string> names;
        for (Engine::Transform* child : feedLines->GetChildren()) {
            names.push_back(child->GetSceneObject().GetComponent<UIKillFeedItem>()->m_TargetTitle->GetText());
        }
        return names;
    };
    const auto shownIds = [&] {
        std::vector<std::int32_t> ids;
        for (Engine::Transform* child : feedLines->GetChildren()) {
            ids.push_back(child->GetSceneObject().GetInstanceId());
        }
        return ids;
    };

    // The six kept rows take the first six deaths in order; later ones take over the oldest line
    // shown, whose countdown starts again.
    struct Step {
        double advance;      // game time first
        std::size_t kills;   // victims killed so far
        std::size_t first;   // the oldest victim still shown (the newest is the last killed)
    };
    // At t = 1 the seventh death takes the row of victim 0 and the eighth that of victim 1. Both
    // rows get 1.5 s anew and last until 2.5, while the other four rows still run out at 1.5. That
    // is why victims 6 and 7 remain alone in between.
    const Step steps[] = {
        {0.0, 1, 0}, {0.0, 6, 0},   // t = 0
        {1.0, 7, 1}, {0.0, 8, 2},   // t = 1: the first two rows shown again
        {0.5, 8, 6},                // t = 1.5: the first six lines' time is up
        {1.0, 8, 8},                // t = 2.5: and the last two's
    };
    std::size_t killed = 0;
    std::vector<std::int32_t> rows;
    for (const Step& step : steps) {
        Advance(step.advance);
        // killed carries over from step to step, so a step kills only the difference. From 7 to 8
        // that is one victim, and a step that repeats the count only lets time pass.
        while (killed < step.kills) {
            Kill(*victims[killed++], nullptr);
        }
        std::vector<std::string> expected;
        // When first equals kills the expected list stays empty, as in the last step, where no
        // line may be left.
        for (std::size_t i = step.first; i < step.kills; ++i) {
            expected.push_back(victims[i]->Nickname());
        }
        EXPECT_EQ(shownVictims(), expected) << step.kills << " kills, first " << step.first;
        // Taken once, at the second step, when all six rows are on screen together.
        if (rows.empty() && step.kills == 6) {
            rows = shownIds();
        }
        if (step.kills == 8 && step.first == 2) {
            std::vector<std::int32_t> reused = shownIds();
            // A row that is taken over moves to the end, so the same six ids come back in another
            // order. Both lists are sorted to compare just which rows they are.
            std::sort(reused.begin(), reused.end());
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(reused, rows);   // no row made after the first six
        }
    }
}

// Restarts twice, first with the HUD in place to see new icons, then with the HUD destroyed to see
// that the game's events no longer reach it.
TEST_F(MatchHudTest, ANewMatchRebuildsTheIconsAndADestroyedHudHearsNothing)
{
    StartMatch();
    const std::vector<std::int32_t> first = IconIds();
    game->Restart();
    ASSERT_TRUE(StepUntil([&] { return prepares > 1; }));
    ASSERT_EQ(Icons().size(), 5u);
    for (UITeamDisplayBarItem* icon : Icons()) {
        // Unlike a new round, a new match makes each icon afresh: none of the ids from the first
        // match may turn up again.
        EXPECT_EQ(std::find(first.begin(), first.end(), icon->GetInstanceId()), first.end());
        EXPECT_EQ(icon->Member()->TeamMember()->Team(), red);
        EXPECT_NE(icon->m_IconImage->GetSprite(), nullptr);   // no skin picture: the placeholder stays
    }

    // Collects the log from here on, so only messages written after the HUD's destruction are
    // judged.
    Engine::Log::ScopedCapture capture;
    world.DestroyImmediate(*hud);
    game->Restart();
    ASSERT_TRUE(StepUntil([&] { return prepares > 2; }));
    // Sent by hand, so the event is certain to go out at least once after the HUD is gone. The
    // restart, the deaths and the passing second cover the others its elements react to.
    EventHandler::Execute(RoundEvents::OnPlayerEquipRoundWeapon);
    for (BaseCharacter* c : Members(red)) {
        Kill(*c, nullptr);
    }
    Advance(1.0);
    for (const Engine::Log::Entry& e : capture.Entries()) {
        EXPECT_NE(e.level, Engine::Log::Level::Warning) << e.message;
        EXPECT_NE(e.level, Engine::Log::Level::Error) << e.message;
    }
}

// The own side shows the player's team whichever the dealing gave: score and alive count in
// that team's colour (the other side in the other's), tints keep their alpha; teammates in
// view get a marker over their heads until they die.
TEST_F(MatchHudTest, TheOwnSideFollowsThePlayersTeamAndTeammatesAreMarked)
{
    StartMatch();
    auto& ownScore = WithText<UITeamScore>(Make("Own Score", &hud->GetTransform()), ownScoreText);
    ownScore.m_Side = TeamSide::Own;
    // Red is set on both elements although their side decides. With the player on blue the own
    // score must ignore it, and with the player on red the other counter must.
    ownScore.m_Team = red;
    ownScore.m_ScoreText = ownScoreText;
    auto& otherAlive = WithText<UITeamAliveCounter>(Make("Other Alive", &hud->GetTransform()), otherAliveText);
    otherAlive.m_Side = TeamSide::Other;
    otherAlive.m_Team = red;
    otherAlive.m_CounterText = otherAliveText;
    SceneObject& you = Make("You", &hud->GetTransform());
    auto& youImage = you.AddComponent<Engine::Image>();
    // Half transparent on purpose: a tint that copied the team's colour whole would change the 0.5
    // checked below.
    youImage.SetColor(Engine::Color(1.0f, 1.0f, 1.0f, 0.5f));
    auto& tint = you.AddComponent<UITeamTint>();
    for (SceneObject* o : {&ownScore.GetSceneObject(), &otherAlive.GetSceneObject(), &you}) o->SetActive(true);

    auto* member = PlayerCharacter::Local()->GetComponent<Game::TeamMember>();
    const Game::TeamData* dealt = member->Team();
    // The player is put on each team in turn, so both cases are covered whichever team was dealt.
    // The three elements are then updated by direct calls.
    for (const Game::TeamData* mine : {red, blue}) {
        const Game::TeamData* theirs = mine == red ? blue : red;
        SCOPED_TRACE(mine->DisplayName());
        member->SetTeam(mine);
        ownScore.Refresh();
        otherAlive.Recount();
        tint.Apply();
        EXPECT_EQ(ownScore.Team(), mine);
        EXPECT_EQ(ownScoreText->GetColor(), mine->TeamColor());
        EXPECT_EQ(otherAlive.Team(), theirs);
        EXPECT_EQ(otherAliveText->GetColor(), theirs->TeamColor());
        EXPECT_EQ(youImage.GetColor().r, mine->TeamColor().r);
        EXPECT_EQ(youImage.GetColor().a, 0.5f);
    }
    // Puts the player back on the dealt team, because the mate used next is picked from that team.
    member->SetTeam(dealt);

    // A camera behind a teammate, looking at it: one marker, gone once the teammate dies.
    BaseCharacter* mate = SomeBot(dealt);
    ASSERT_NE(mate, nullptr);
    SceneObject& eye = world.CreateObject("Eye");
    const Engine::Vec3 at = mate->GetTransform().GetPosition();
    // No rotation is set, so the 8 units along negative z are what put the mate in front of the
    // camera.
    eye.GetTransform().SetPosition(at + Engine::Vec3(0.0f, 2.0f, -8.0f));
    eye.AddComponent<Engine::Camera>().m_Depth = -10.0f;   // the main camera
    SceneObject& markerObject = Make("Markers", &hud->GetTransform());
    auto& markers = markerObject.AddComponent<UITeammateMarkers>();
    markerObject.SetActive(true);
    world.Step(GameTest::Frame);
    // Other teammates may be in view too, so the check after the death is for one marker fewer
    // than this and not for none.
    const int seen = markers.ShownCount();
    EXPECT_GE(seen, 1);
    Kill(*mate, nullptr);
    // The count is read after a further frame, in which the markers can take the death into
    // account.
    world.Step(GameTest::Frame);
    EXPECT_EQ(markers.ShownCount(), seen - 1);
}

} // namespace
