// The shipped combat HUD drawn offscreen over an empty view, compared with golden pictures in
// three states: idle, an enemy under the crosshair, and just hit from the left. The characters
// have no meshes: only the HUD shows.
#include "src/camera/CameraController.h"
#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/core/CoreModule.h"
#include "src/core/EventHandler.h"
#include "src/game/GameTypes.h"
#include "src/game/RoundCharacter.h"
#include "src/game/TeamData.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/setup/GameTypeSetup.h"
#include "src/weapons/ActionItem.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"

#include "support/GoldenImage.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using Controller::CharacterEvents;
using Controller::Character::BaseCharacter;
using Corekit::EventHandler;
using Engine::Vec3;

namespace {

constexpr int Width = 640;   // half the canvas's reference size
constexpr int Height = 300;

// A firearm stand-in: the item slot asks it for the reserve.
class Firearm final : public Controller::Items::ActionItem {
public:
    // The true result marks the count as valid. A fixed 90 keeps the reserve figure in the
    // pictures independent of any inventory.
    bool TryGetUnloadedCount(int& unloadedCount) const override
    {
        unloadedCount = 90;
        return true;
    }
};

// The constructor prepares the global state, Open builds the window, renderer and world, and Draw
// steps that world and reads the pixels back. A test calls Open first and must stop if it was
// skipped for want of a GL context.
class CombatHudPictures : public ::testing::Test {
protected:
    CombatHudPictures()
    {
        // The global state is reset and the types registered before any asset is loaded, since
        // templates are built from registered types. The preferences live in a temporary folder
        // and start empty, so a setting saved elsewhere cannot change the pictures.
        Core::ResetDomain();
        Game::ResetDomain();
        Setup::RegisterAllTypes(Engine::TypeRegistry::Get());
        Engine::AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
        Engine::PreferenceStore::Instance().Open(prefsDir.Path());
        Engine::PreferenceStore::Instance().DeleteAll();
    }
    ~CombatHudPictures() override
    {
        // Taken down in the reverse order of Open: physics was built on the world, the world has
        // the renderer as a system, and the renderer uses the window. The resets are explicit
        // because members would otherwise outlive the global cleanup below.
        physics.reset();
        world.reset();
        renderer.reset();
        window.reset();
        Engine::Screen::Set(Engine::Screen::DefaultWidth, Engine::Screen::DefaultHeight);
        EventHandler::Clear();
        Core::ResetDomain();
        Game::ResetDomain();
        Engine::PreferenceStore::Instance().Close();
    }

    // Kept out of the constructor because GTEST_SKIP and ASSERT return from the function they are
    // in, which a constructor does not allow. They leave Open but not the test, which therefore
    // asks IsSkipped itself.
    void Open()
    {
        window = std::make_unique<Engine::Window>();
        if (!window->Open({.title = "Combat HUD", .width = Width, .height = Height, .resizable = false, .hidden = true})) {
            GTEST_SKIP() << "no GL context here: " << SDL_GetError();
        }
        renderer = std::make_unique<Engine::Renderer>(*window);
        ASSERT_TRUE(renderer->Initialize());
        renderer->SetOverlay(&ui);
        world = std::make_unique<Engine::World>();
        // The casts give both entries one type, which the braced list needs. The UI is added ahead
        // of the renderer.
        for (Engine::EngineSystem* system : {static_cast<Engine::EngineSystem*>(&ui), static_cast<Engine::EngineSystem*>(renderer.get())}) {
            world->AddSystem(*system);
        }
        // In place before BuildScene adds the enemy's body and collider.
        physics = std::make_unique<Engine::PhysicsWorld>(*world);
        BuildScene();
    }

    // Assembles the object while it is inactive, so its components come alive together, with
    // position and team already set. Only a character made with `body` gets a capsule; the player
    // goes without, so its own collider cannot lie across its line of sight.
    BaseCharacter& MakeCharacter(const char* name, Vec3 position, const char* team, bool body)
    {
        Engine::SceneObject& o = world->CreateObject(name);
        o.SetActive(false);
        o.SetLayer(20);
        o.GetTransform().SetPosition(position);
        o.AddComponent<Controller::Character::CharacterHealth>();
        o.AddComponent<Game::TeamMember>().SetTeam(Engine::AssetStore::Main().Load<Game::TeamData>(team));
        auto& character = o.AddComponent<BaseCharacter>();
        if (body) {
            // Kinematic, so gravity does not pull the enemy from the spot where a picture needs
            // it.
            o.AddComponent<Engine::PhysicsBody>().m_IsKinematic = true;
            o.AddComponent<Engine::CapsuleCollider>();
            o.AddComponent<Game::RoundCharacter>();
        }
        o.SetActive(true);
        return character;
    }

    void BuildScene()
    {
        Engine::SceneObject& cameraObject = world->CreateObject("Main Camera");
        cameraObject.SetActive(false);
        cameraObject.GetTransform().SetPosition({0.0f, 1.6f, 0.0f});
        cameraObject.AddComponent<Engine::Camera>().m_BackgroundColor = Engine::Color{0.36f, 0.42f, 0.47f, 1.0f};
        cameraObject.AddComponent<Controller::Camera::CameraController>();
        cameraObject.SetActive(true);

        Engine::RectTransform& canvasRoot = Engine::UiObjects::Create(*world, "Canvas");
        Engine::Canvas& canvas = canvasRoot.GetSceneObject().AddComponent<Engine::Canvas>();
        // The 640 by 300 window is exactly half of this in both directions, so the canvas scale is
        // 0.5 whichever side the match value favours.
        canvas.m_ReferenceResolution = {1280, 600};
        canvas.m_MatchWidthOrHeight = 0.5f;
        const Engine::Template* hud = Engine::AssetStore::Main().LoadTemplate("UI/CombatHud");
        ASSERT_NE(hud, nullptr);
        world->Instantiate(hud->GetRoot(), &canvasRoot);

        player = &MakeCharacter("Player", {}, "Teams/Blue", false);
        enemy = &MakeCharacter("Enemy", {0.0f, 0.0f, 30.0f}, "Teams/Red", true);
        // Raised after the HUD has been instantiated, so its parts can already be listening.
        // Nothing here hands them the player directly.
        EventHandler::Execute(CharacterEvents::OnLocalCharacterSpawned, player);

        // A rifle with 24 of 30 rounds loaded, just equipped into HUD slot 0.
        const auto* rifle = Engine::AssetStore::Main().Load<Controller::Items::WeaponModel>("Weapons/Rifle");
        ASSERT_NE(rifle, nullptr);
        auto stack = std::make_shared<Controller::Items::Item>(nullptr, rifle, 1);
        // Charged before the equip event is raised, so the slot finds 24 rounds when it first
        // looks at the stack.
        stack->ChangeCharged(24);
        Firearm& firearm = world->CreateObject("Rifle").AddComponent<Firearm>();
        firearm.Equip(*player, stack, rifle);
        EventHandler::Execute(player->GetSceneObject(), CharacterEvents::OnCharacterEquipedUnequipedItem, stack,
                              static_cast<Controller::Items::ActionItem*>(&firearm), 0, true);
    }

    // A fixed step of 1/60 s makes timed effects reach the same point in each run: two frames are
    // about 0.033 s, three are 0.05 s. The pixels are read after the last step.
    std::vector<std::uint8_t> Draw(int frames = 2)
    {
        for (int i = 0; i < frames; ++i) {
            world->Step(1.0f / 60.0f);
        }
        return TestSupport::ReadFrame(*renderer, Width, Height);
    }

    TestSupport::TempDir prefsDir;
    // Declared before the renderer and the world, which use it as overlay and system, so it is
    // destroyed after them.
    Engine::UiSystem ui;
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Engine::Renderer> renderer;
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::PhysicsWorld> physics;
    BaseCharacter* player = nullptr;
    BaseCharacter* enemy = nullptr;
};

} // namespace

TEST_F(CombatHudPictures, IdleEnemyInSightAndHitFromTheLeft)
{
    Open();
    if (IsSkipped()) {
        return;
    }
    // The crosshair is a few pixels of the frame: its colour is checked on its lower bar too.
    const auto crosshairBar = [](const std::vector<std::uint8_t>& pixels) {
        // Five rows below the middle, in the middle column, at four bytes a pixel: (155 * 640 +
        // 320) * 4 = 398080.
        const std::size_t i = (static_cast<std::size_t>(Height / 2 + 5) * Width + Width / 2) * 4;   // from the top-left
        return Engine::Color(pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1.0f);
    };
    const std::vector<std::uint8_t> idle = Draw();
    TestSupport::ExpectGolden("hud-idle.png", Width, Height, idle, 0.005, "idle");
    EXPECT_GT(crosshairBar(idle).g, 0.8f) << "white";

    enemy->GetTransform().SetPosition({0.0f, 1.6f, 6.0f});   // the capsule across the line of sight
    const std::vector<std::uint8_t> onEnemy = Draw(3);
    TestSupport::ExpectGolden("hud-enemy.png", Width, Height, onEnemy, 0.005, "enemy");
    EXPECT_GT(crosshairBar(onEnemy).r, 0.8f) << "red";
    // Low green is what tells red from white, since the red channel is high in both colours.
    EXPECT_LT(crosshairBar(onEnemy).g, 0.5f) << "red";

    // Off the line of sight, so the crosshair has no target again, and to the player's left. The
    // hit direction below, along positive x, leads from there towards the player.
    enemy->GetTransform().SetPosition({-8.0f, 0.0f, 0.0f});
    player->Health()->ApplyDamage(35, enemy->GetTransform().GetPosition(), Vec3(1.0f, 0.0f, 0.0f), &enemy->GetSceneObject(),
                                  nullptr, nullptr, false);
    // Drawn right after the hit, so the picture shows the HUD two frames later, with 65 of 100
    // health left.
    TestSupport::ExpectGolden("hud-hit-left.png", Width, Height, Draw(), 0.005, "hit-left");
}
