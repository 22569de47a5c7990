#pragma once
// Shared fixture of the core library's tests: a fresh world with the start-up resets run, and
// the registered types the data layer needs.
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/setup/EngineTypes.h"
#include "engine/platform/Log.h"
#include "src/core/CoreModule.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace CoreTest {

constexpr float Frame = 1.0f / 60.0f;

class CoreFixture : public ::testing::Test {
protected:
    CoreFixture()
    {
        Core::ResetDomain();
        Engine::RegisterEngineTypes(Engine::TypeRegistry::Get());
        Core::RegisterCoreTypes(Engine::TypeRegistry::Get());
    }
    ~CoreFixture() override
    {
        m_world.reset();   // its objects' teardown hooks still see the core services
        Core::ResetDomain();
    }

    // Steps frames of `dt` until the game time reaches `time` (dt must divide it exactly).
    void StepUntil(double time, float dt = 0.25f)
    {
        while (world.GetTime().time + 1e-9 < time) {
            world.Step(dt);
        }
    }

    std::unique_ptr<Engine::World> m_world = std::make_unique<Engine::World>();
    Engine::World& world = *m_world;
};

using TempDir = TestSupport::TempDir;

} // namespace CoreTest
