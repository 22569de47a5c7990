#pragma once
// Shared fixture of the screen tests: a fresh world with the start-up resets run, every type
// registered, and helpers to build widgets and to step game time with a fixed delta.
#include "src/character/EventNames.h"
#include "src/core/CoreModule.h"
#include "src/core/Random.h"
#include "src/core/EventHandler.h"
#include "src/game/GameTypes.h"
#include "src/setup/GameTypeSetup.h"

#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace UiTest {

// Divides a second exactly, so whole seconds of game time land on frame boundaries.
constexpr float Frame = 0.125f;

inline void RegisterAllTypes()
{
    Setup::RegisterAllTypes(Engine::TypeRegistry::Get());
}

// Turns a std::function into a listener-list/bus delegate; the function lives in the test.
template <typename... Ts>
Corekit::Delegate<Ts...> Listen(std::function<void(Ts...)>& fn)
{
    return Corekit::Delegate<Ts...>::FromCallable(fn);
}

class UiFixture : public ::testing::Test {
protected:
    UiFixture()
    {
        Core::ResetDomain();
        Game::ResetDomain();
        Corekit::Random::Seed(20261223);   // the same draws whatever ran before
        RegisterAllTypes();
    }
    ~UiFixture() override
    {
        m_world.reset();
        Core::ResetDomain();
        Game::ResetDomain();
    }

    // Steps whole frames until `seconds` more of game time have passed.
    void Advance(double seconds)
    {
        const double until = world.GetTime().time + seconds;
        while (world.GetTime().time + 1e-9 < until) {
            world.Step(Frame);
        }
    }

    // An object with a component T and a Text on it.
    template <typename T>
    T& MakeWithText(const std::string& name, Engine::Text** text = nullptr, Engine::Transform* parent = nullptr)
    {
        Engine::SceneObject& object = world.CreateObject(name, parent);
        Engine::Text& t = object.AddComponent<Engine::Text>();
        if (text) {
            *text = &t;
        }
        return object.AddComponent<T>();
    }

    std::unique_ptr<Engine::World> m_world = std::make_unique<Engine::World>();
    Engine::World& world = *m_world;
};

} // namespace UiTest
