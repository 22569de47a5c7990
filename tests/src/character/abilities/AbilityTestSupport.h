#pragma once
// Shared pieces of the ability tests: the game fixture with the ability types registered and
// the real assets as the main store, a recording probe ability, and a scripted input.
#include "../../game/GameTestSupport.h"

#include "src/character/abilities/Ability.h"
#include "src/character/abilities/AbilityTypes.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/data/AssetStore.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace AbilityTest {

using Controller::Character::Abilities::Ability;
using Controller::Character::Abilities::CharacterAbilities;

class AssetsFixture : public GameTest::GameFixture {
protected:
    AssetsFixture()
    {
        Controller::Character::RegisterAbilityTypes(Engine::TypeRegistry::Get());
        Engine::AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
    }
    ~AssetsFixture() override
    {
        // While the log still exists: the abilities' teardown hooks write to it.
        for (const Engine::Ref<Engine::SceneObject>& o : m_made) {
            if (Engine::SceneObject* object = o.Get()) {
                world.DestroyImmediate(*object);
            }
        }
        Corekit::EventHandler::Clear();
        Engine::AssetStore::SetMainRoot(GameTest::FixtureRoot);
    }

    // An inactive object: add components and fill their authored fields, then SetActive(true)
    // (OnCreate runs then, as for a template).
    Engine::SceneObject& MakeInactive(const char* name)
    {
        Engine::SceneObject& o = world.CreateObject(name);
        o.SetActive(false);
        m_made.emplace_back(&o);
        return o;
    }

    std::vector<Engine::Ref<Engine::SceneObject>> m_made;
    std::vector<std::string> log;   // what the probes write
};

// An ability whose answers are set by the test and whose hooks write to a shared log:
// "+n" started, "-n" stopped, "u n" UpdateAbility, "i n" UpdateInactiveAbility, ...
class Probe : public Ability {
public:
    explicit Probe(std::vector<std::string>* log = nullptr) : m_log(log) {}

    bool concurrent = false;
    bool multipleStarts = false;
    bool canStart = true;
    bool canStop = true;
    bool blocksOthers = false;    // ShouldBlockAbilityStart for any other starting ability
    int blocksOnly = -1;          // ... or only for the one with this Index
    bool stopsOthers = false;     // ShouldStopActiveAbility for any other active ability
    int canStartCalls = 0;
    int inputIndexAtStart = -2;
    int inputIndexAtStop = -2;
    std::vector<std::pair<const Ability*, bool>> activeNotices;   // OnAbilityActive

    bool CanReceiveMultipleStarts() const override { return multipleStarts; }
    bool IsConcurrent() const override { return concurrent; }
    bool CanStartAbility() override
    {
        ++canStartCalls;
        return canStart && Ability::CanStartAbility();
    }
    bool CanStopAbility() override { return canStop; }
    bool ShouldBlockAbilityStart(Ability& starting) override
    {
        if (&starting == this) {
            return false;
        }
        return blocksOnly >= 0 ? starting.Index() == blocksOnly : blocksOthers;
    }
    bool ShouldStopActiveAbility(Ability& active) override { return stopsOthers && &active != this; }
    void OnAbilityActive(Ability& ability, bool isActive) override { activeNotices.emplace_back(&ability, isActive); }
    void UpdateAbility() override { Write("u"); }
    void UpdateInactiveAbility() override { Write("i"); }
    void UpdatePosition() override { Write("p"); }
    void UpdateRotation() override { Write("r"); }
    void LateUpdate() override { Write("l"); }
    void OnAbilityStarted() override
    {
        inputIndexAtStart = InputIndex();
        Write("+");
    }
    void OnAbilityStopped() override
    {
        inputIndexAtStop = InputIndex();
        Write("-");
    }
    void OnAwake() override { Write("awake"); }
    void OnStart() override { Write("start"); }
    void OnDestroy() override { Write("destroy"); }

private:
    void Write(const char* what)
    {
        if (m_log) {
            m_log->push_back(std::string(what) + std::to_string(Index()));
        }
    }
    std::vector<std::string>* m_log;
};

// Input whose buttons the test sets for each frame.
class ScriptedInput final : public Controller::Network::INetworkInputBridge {
public:
    std::set<std::string> down, held, up;
    void Clear()
    {
        down.clear();
        held.clear();
        up.clear();
    }
    bool GetButton(std::string_view name) override { return held.count(std::string(name)) > 0; }
    bool GetButtonDown(std::string_view name) override { return down.count(std::string(name)) > 0; }
    bool GetButtonUp(std::string_view name) override { return up.count(std::string(name)) > 0; }
};

} // namespace AbilityTest
