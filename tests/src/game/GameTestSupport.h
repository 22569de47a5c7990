#pragma once
// Shared fixture of the game-flow, character and item tests: a world with physics and a scene
// manager, every type registered, the main asset store rooted at tests/data/game, a fresh
// preference store in a temp folder, and the start-up resets run before and after.
//
// The asset fixture: two teams (Red id 0, Blue id 1; team size 5), five skins (Red 3 free,
// Blue 2 priced), a round mode that needs 3 points, three maps (A, B and the sparse C whose red
// area has too few points, one of them over nothing), a base scene with the managers, and
// item models under Items/ and Weapons/.
#include "src/character/BaseCharacter.h"
#include "src/character/CameraRig.h"
#include "src/character/input/ILookSource.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/CoreModule.h"
#include "src/core/Random.h"
#include "src/game/GameTypes.h"
#include "src/setup/GameTypeSetup.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/RenderTypes.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace GameTest {

constexpr float Frame = 1.0f / 60.0f;
inline const std::string FixtureRoot = std::string(FIVEFOLD_TEST_DATA_DIR) + "/game";

inline void RegisterAllTypes()
{
    Setup::RegisterAllTypes(Engine::TypeRegistry::Get());
}

using TempDir = TestSupport::TempDir;

// A camera stand-in that records what the game asks of it.
class RecordingCameraRig final : public Controller::Character::ICameraRig {
public:
    RecordingCameraRig() { Register(this); }
    ~RecordingCameraRig() override { Unregister(this); }

    void AttachCharacter(Controller::Character::BaseCharacter* character) override
    {
        attached = character;
        attachCalls.push_back(character);
    }
    void SetFirstPersonView(bool firstPerson) override { firstPersonView = firstPerson; }
    bool IsFirstPersonView() const override { return firstPersonView; }
    bool IsFirstPersonSaved() const override { return true; }
    void ResetRotation() override { ++resetRotations; }
    void Move(float yawDelta, float /*pitch*/, const Engine::Vec2& /*look*/) override { yaws.push_back(yawDelta); }
    void ShowFinishView(const Engine::Transform& point) override { finishPoint = &point; }
    std::span<const Engine::HumanBone> FirstPersonHiddenBones() const override { return {}; }

    Controller::Character::BaseCharacter* attached = nullptr;
    std::vector<Controller::Character::BaseCharacter*> attachCalls;
    bool firstPersonView = false;
    int resetRotations = 0;
    std::vector<float> yaws;
    const Engine::Transform* finishPoint = nullptr;
};

class GameFixture : public ::testing::Test {
protected:
    GameFixture()
    {
        Core::ResetDomain();
        Game::ResetDomain();
        Corekit::Random::Seed(20261223);   // the same draws whatever ran before
        RegisterAllTypes();
        Engine::AssetStore::SetMainRoot(FixtureRoot);
        Engine::PreferenceStore::Instance().Open(m_prefsDir.Path());
        Engine::PreferenceStore::Instance().DeleteAll();
    }
    ~GameFixture() override
    {
        Core::ResetDomain();
        Game::ResetDomain();
        Engine::PreferenceStore::Instance().Close();
        Engine::PreferenceStore::Instance().DeleteAll();
    }

    void StepFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            world.Step(Frame);
        }
    }
    // Steps until `done` holds; false when it still does not after `maxFrames`. Scenes build on
    // the loading thread, so each frame also gives it a moment of real time.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            world.Step(Frame);
            if (scenes.HasPendingLoads()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return done();
    }

    Engine::Scene* LoadBaseScene() { return scenes.LoadScene("Scenes/Base"); }

    TempDir m_prefsDir;
    Engine::World world;
    Engine::PhysicsWorld physics{world};
    Engine::SceneManager scenes{world, Engine::AssetStore::Main()};
};

// Stands `target` `distance` metres down `shooter`'s line of fire, level, on the shooter's floor;
// returns where it stands.
inline Engine::Vec3 PlaceInLineOfFire(const Controller::Character::BaseCharacter& shooter,
                                      Controller::Character::BaseCharacter& target, float distance)
{
    const Controller::Character::ILookSource* look = shooter.Locomotion()->LookSource();
    Engine::Vec3 ahead = look->GetLookDirection();
    ahead.y = 0.0f;
    Engine::Vec3 at = look->GetLookPosition() + Engine::Math::Normalized(ahead) * distance;
    at.y = shooter.GetTransform().GetPosition().y;
    target.PlaceAt(at, Engine::Math::Identity);
    return at;
}

} // namespace GameTest
