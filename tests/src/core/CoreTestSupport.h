#pragma once
// Shared fixture of the core library's tests: a fresh world with the start-up resets run, and
// the registered types the data layer needs.
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Log.h"
#include "src/core/CoreModule.h"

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

// A folder under the system temp dir, removed with the object.
class TempDir {
public:
    TempDir()
    {
        m_path = std::filesystem::temp_directory_path() /
                 ("fivefold-core-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }
    void Write(const std::string& relative, const std::string& text) const
    {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

private:
    std::filesystem::path m_path;
};

} // namespace CoreTest
