// The game's own authored data (assets/): every document of the game flow loads, and the
// character templates wear every skin on the humanoid skeleton.
#include "GameTestSupport.h"

#include "src/character/CharacterSkin.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/GameData.h"
#include "src/game/RoundMode.h"
#include "src/game/SkinData.h"
#include "src/items/Inventory.h"

#include <filesystem>
#include <fstream>

#include "engine/animation/Animator.h"
#include "engine/data/Validator.h"
#include "engine/render/Texture.h"

using namespace Game;

namespace {

// Runs each test against the game's own assets. The base constructor has already set the fixture
// root, so this one replaces it; the destructor puts it back before the base class and its world
// are torn down.
class AuthoredDataTest : public GameTest::GameFixture {
protected:
    AuthoredDataTest() { Engine::AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR); }
    ~AuthoredDataTest() override { Engine::AssetStore::SetMainRoot(GameTest::FixtureRoot); }
};

} // namespace

TEST_F(AuthoredDataTest, TheGameFlowDocumentsLoad)
{
    // Capturing starts before the first load, so a message logged by any load below still reaches
    // the check at the end.
    Engine::Log::ScopedCapture capture;
    auto& store = Engine::AssetStore::Main();
    const GameData* data = GameData::Main();
    ASSERT_NE(data, nullptr);
    for (GameFinish outcome : {GameFinish::Win, GameFinish::Lose, GameFinish::Draw}) {
        EXPECT_NE(data->GetResultData(outcome), nullptr);
    }
    EXPECT_EQ(data->Weapons().size(), 4u);   // rifle, shotgun, pistol, long-range rifle

    const RoundModeData* round = store.Load<RoundModeData>("Modes/Round");
    ASSERT_NE(round, nullptr);
    // Compares addresses: mode 0 has to be the very object the store returned for "Modes/Round",
    // not an equal copy.
    EXPECT_EQ(BaseModeData::LoadMode(0), round);
    EXPECT_EQ(BaseModeData::LoadMode(1), nullptr);   // no such mode
    EXPECT_EQ(round->TeamSize(), 5);
    ASSERT_EQ(round->Teams().size(), 2u);
    ASSERT_NE(round->ModeTemplate().Get(), nullptr);
    EXPECT_NE(round->ModeTemplate().Get()->GetComponent<RoundMode>(), nullptr);
    EXPECT_NE(store.LoadTemplate("Modes/LocalMatch"), nullptr);

    SkinManager* skins = SkinManager::Instance();
    ASSERT_NE(skins, nullptr);
    for (const TeamData* team : round->Teams()) {
        // ASSERT rather than EXPECT, because the lines below dereference the list.
        ASSERT_NE(skins->GetTeamSkins(team), nullptr) << team->DisplayName();
        EXPECT_EQ(skins->GetTeamSkins(team)->size(), 3u);
        EXPECT_NE(skins->GetSkinData(team, team->DefaultPlayerSkin()), nullptr) << team->DisplayName();
        for (const SkinData* skin : *skins->GetTeamSkins(team)) {
            EXPECT_NE(Engine::Texture::Load(skin->Icon()), nullptr) << skin->Name();   // its picture in skin lists
        }
    }
    // GoogleTest evaluates the streamed message only when the check fails, so front() is reached
    // only with at least one entry.
    EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().message;
}

// Tries both character templates with each skin under "Skins/". A mount passes when the
// character's own animator is humanoid and finds its bones inside the skin's hierarchy.
TEST_F(AuthoredDataTest, EverySkinMountsOnTheHumanoidSkeleton)
{
    Engine::Log::ScopedCapture capture;
    auto& store = Engine::AssetStore::Main();
    for (const char* kind : {"Characters/Player", "Characters/Bot"}) {
        const Engine::Template* t = store.LoadTemplate(kind);
        ASSERT_NE(t, nullptr) << kind;
        for (const SkinData* skin : store.LoadAll<SkinData>("Skins/")) {
            SCOPED_TRACE(std::string(kind) + " in " + skin->Name());
            auto& character = *world.Instantiate(t->GetRoot()).GetComponent<Controller::Character::BaseCharacter>();
            // `kind` is a const char*, so wrapping one side in std::string compares text instead
            // of addresses.
            character.Initialize(kind == std::string("Characters/Player") ? 0 : 1);
            auto* model = world.Instantiate(*skin->SkinTemplate().Get()).GetComponent<Controller::Character::CharacterSkin>();
            ASSERT_NE(model, nullptr);
            character.SkinHandler()->SetSkin(model);
            auto* animator = character.GetSceneObject().GetComponent<Engine::Animator>();
            ASSERT_NE(animator, nullptr);
            EXPECT_TRUE(animator->IsHuman());
            for (Engine::HumanBone bone : {Engine::HumanBone::Head, Engine::HumanBone::Spine, Engine::HumanBone::LeftFoot,
                                           Engine::HumanBone::RightHand}) {
                // Hides the template `t` inside this loop. The lookup comes after SetSkin, so a
                // bone below the model shows that the animator is bound to this skin.
                Engine::Transform* t = animator->GetBoneTransform(bone);
                ASSERT_NE(t, nullptr) << Engine::HumanBoneName(bone);
                EXPECT_TRUE(t->IsChildOf(model->GetTransform()));
            }
            // Only the character's animator drives the mounted skin.
            EXPECT_EQ(model->GetSceneObject().GetComponent<Engine::Animator>(), nullptr);
            // Removed at once, so the next skin is tried on a newly instantiated character.
            world.DestroyImmediate(character.GetSceneObject());
        }
    }
    // Bots carry their weapons from the template; the player gets one each round.
    auto& bot = *world.Instantiate(store.LoadTemplate("Characters/Bot")->GetRoot()).GetComponent<Controller::Character::BaseCharacter>();
    bot.Initialize(2);
    EXPECT_EQ(bot.GetSceneObject().GetComponent<Controller::Items::CharacterInventory>()->Items().size(), 4u);
    EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().message;
}

// Runs without the fixture, so it has to register the types itself before the validator meets
// names such as RoundModeData.
TEST(AuthoredDataChecks, TheValidatorNamesBrokenModesAndSkins)
{
    GameTest::RegisterAllTypes();
    GameTest::TempDir root;
    // The first six documents are sound and should yield no problem. Modes/NoMode is valid by
    // itself and wrong only where a mode or a skin uses it as its template. The last five carry
    // the faults.
    const std::pair<const char*, const char*> documents[] = {
        {"Teams/Red", R"({"type": "TeamData"})"},
        {"Modes/Template", R"({"type": "Template", "root": {"name": "M", "components": [{"type": "RoundMode"}]}})"},
        {"Modes/NoMode", R"({"type": "Template", "root": {"name": "N"}})"},
        {"Skins/Model", R"({"type": "Template", "root": {"name": "S", "components": [{"type": "CharacterSkin"}]}})"},
        {"Modes/Good", R"({"type": "RoundModeData", "m_ModeTemplate": {"template": "Modes/Template"},
                          "m_Teams": [{"asset": "Teams/Red"}]})"},
        {"Skins/Good", R"({"type": "SkinData", "m_SkinTemplate": {"template": "Skins/Model"}, "m_Team": {"asset": "Teams/Red"}})"},
        {"Modes/Twice", R"({"type": "RoundModeData", "m_ModeTemplate": {"template": "Modes/Template"}, "m_TeamSize": 0,
                           "m_Teams": [{"asset": "Teams/Red"}, {"asset": "Teams/Red"}]})"},
        {"Modes/Empty", R"({"type": "RoundModeData", "m_ModeTemplate": {"template": "Modes/NoMode"}})"},
        {"Modes/Bare", R"({"type": "BaseModeData"})"},
        {"Skins/Loose", R"({"type": "SkinData"})"},
        {"Skins/NotASkin", R"({"type": "SkinData", "m_SkinTemplate": {"template": "Modes/NoMode"}, "m_Team": {"asset": "Teams/Red"}})"},
    };
    for (const auto& [name, text] : documents) {
        const std::filesystem::path file = std::filesystem::path(root.Path()) / (std::string(name) + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before validation reads it.
        std::ofstream(file) << text;
    }
    // One row per problem, so a document can appear twice. Modes/Twice lists Red at indexes 0 and
    // 1 and only the repeat is reported, as m_Teams/1; its m_TeamSize of 0 gives the other row.
    // Modes/Empty leaves m_TeamSize out and gets no row for it.
    const std::pair<const char*, const char*> expected[] = {
        {"Modes/Bare", "m_ModeTemplate: no mode template"},
        {"Modes/Empty", "m_ModeTemplate: the template's root has no mode component"},
        {"Modes/Empty", "m_Teams: no teams"},
        {"Modes/Twice", "m_TeamSize: 0 places per team; a match needs at least 1"},
        {"Modes/Twice", "m_Teams/1: team Red is already listed"},
        {"Skins/Loose", "m_SkinTemplate: no skin model"},
        {"Skins/Loose", "m_Team: no team; the skin is left out of every team's list"},
        {"Skins/NotASkin", "m_SkinTemplate: the model's root has no CharacterSkin"},
    };
    std::vector<std::string> want;
    for (const auto& [name, problem] : expected) {
        want.push_back(root.Path() + "/" + name + ".json#: " + problem);
    }
    // The comparison goes element by element, so the expected lines are sorted, the order in which
    // ValidateAssets has to return its own. An extra line fails it too, which is how the sound
    // documents are checked.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Engine::ValidateAssets(root.Path()), want);
}
