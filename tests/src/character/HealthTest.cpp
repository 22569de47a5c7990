/*
 * Checks how a character's health reacts to damage, healing, revival and sudden death, mainly
 * through the events raised and their order. A shared fixture builds a target with health, an
 * attacker and a weapon, then subscribes handlers that add a word per event to one log. Tests
 * drive the health component directly and compare the log, the health value and the last damage
 * data. The log accumulates, so a test clears it wherever it wants the events of one step alone. A
 * recorder component covers deaths that are passed on to the network layer.
 */
#include "../game/GameTestSupport.h"

#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

#include <limits>
#include <string>
#include <vector>

using namespace Controller;
using namespace Controller::Character;
using Corekit::Delegate;
using Corekit::EventHandler;

namespace {

class HealthTest : public GameTest::GameFixture {
protected:
    HealthTest()
    {
        target = &world.CreateObject("Target");
        attacker = &world.CreateObject("Attacker");
        weapon = &world.CreateObject("Weapon", &attacker->GetTransform());
        health = &target->AddComponent<CharacterHealth>();
        // Listening comes last because the scoped subscriptions use target and attacker, which
        // must exist by then. The handler members have initialisers, so they are ready before this
        // constructor body runs although they are declared further down.
        Listen();
    }
    ~HealthTest() override
    {
        // The handlers capture this fixture, so a subscription left in the static event handler
        // could call into a destroyed object during a later test.
        EventHandler::Clear();
    }

    void Listen()
    {
        EventHandler::Subscribe(Corekit::EventScope(target), CharacterEvents::OnCharacterDamage,
                                Delegate<DamageData>::FromCallable(onDamage));
        EventHandler::Subscribe(Corekit::EventScope(target), CharacterEvents::OnCharacterDeath,
                                Delegate<DamageData>::FromCallable(onDeath));
        // Subscribed without a scope. One death of the target therefore writes two lines, "death"
        // and "deathGlobal", and the log shows which came first.
        EventHandler::Subscribe(CharacterEvents::OnCharacterDeathGlobal, Delegate<DamageData>::FromCallable(onDeathGlobal));
        EventHandler::Subscribe(Corekit::EventScope(attacker), CharacterEvents::OnCharacterOriginateDamage,
                                Delegate<DamageData>::FromCallable(onOriginate));
        // Heals go to their own list, so healing does not disturb comparisons of the log.
        EventHandler::Subscribe(Corekit::EventScope(target), CharacterEvents::OnCharacterHeal,
                                Delegate<int, Engine::SceneObject*, Engine::Object*>::FromCallable(onHeal));
    }

    // A null from falls back to the fixture's attacker, so this helper cannot describe a hit
    // without one; the test for that calls ApplyDamage itself.
    void Hit(int amount, Engine::SceneObject* from = nullptr)
    {
        health->ApplyDamage(amount, Engine::Vec3(1, 0, 0), Engine::Vec3(0, 0, 1), from ? from : attacker, weapon, nullptr, true);
    }

    Engine::SceneObject* target = nullptr;
    Engine::SceneObject* attacker = nullptr;
    Engine::SceneObject* weapon = nullptr;
    CharacterHealth* health = nullptr;
    std::vector<std::string> log;
    std::vector<int> heals;
    // Copy of the data from the latest damage event, still default until a hit is announced.
    DamageData lastDamage;

    std::function<void(const DamageData&)> onDamage = [this](const DamageData& d) { log.push_back("damage"); lastDamage = d; };
    std::function<void(const DamageData&)> onDeath = [this](const DamageData&) { log.push_back("death"); };
    std::function<void(const DamageData&)> onDeathGlobal = [this](const DamageData&) { log.push_back("deathGlobal"); };
    std::function<void(const DamageData&)> onOriginate = [this](const DamageData&) { log.push_back("originate"); };
    std::function<void(int, Engine::SceneObject*, Engine::Object*)> onHeal = [this](int amount, Engine::SceneObject*, Engine::Object*) {
        heals.push_back(amount);
    };
};

using Log = std::vector<std::string>;

// Stands in for a layer that replicates deaths.
class RecordingHealthMonitor final : public Engine::Component, public Network::INetworkHealthMonitor {
public:
    // Appends every call instead of keeping the last, so a death reported twice shows up as two
    // entries.
    void Die(const Engine::Vec3& position, const Engine::Vec3& force, Engine::SceneObject* killer) override
    {
        deaths.push_back({position, force, killer});
    }
    struct Death {
        Engine::Vec3 position;
        Engine::Vec3 force;
        Engine::SceneObject* killer;
    };
    std::vector<Death> deaths;
};

} // namespace

TEST_F(HealthTest, StartsFullAndRecordsTheHit)
{
    EXPECT_EQ(health->CurrentHealth(), 100);
    EXPECT_TRUE(health->IsAlive());
    Hit(30);
    EXPECT_EQ(health->CurrentHealth(), 70);
    EXPECT_EQ(log, (Log{"damage", "originate"}));
    EXPECT_EQ(lastDamage.Amount, 30);
    EXPECT_EQ(lastDamage.DamageTarget(), health);
    ASSERT_NE(lastDamage.DamageOriginator(), nullptr);
    EXPECT_EQ(lastDamage.DamageOriginator()->Owner(), attacker);
    EXPECT_EQ(lastDamage.DamageOriginator()->OriginatingSceneObject(), weapon);
    EXPECT_EQ(lastDamage.Position, Engine::Vec3(1, 0, 0));
}

// Each case starts from 100. With a minimum of 10, 95 damage leaves 5, which is below the minimum
// and becomes 0 with death events, while 90 leaves exactly 10, which stays. IsAlive is false in
// both, so being alive takes more than the minimum.
TEST_F(HealthTest, KillingHitsRaiseDeathBeforeDamageAndLeaveZero)
{
    struct Case {
        int minHealth;
        int damage;
        int expectedHealth;
        bool dies;
    };
    const Case cases[] = {
        {0, 100, 0, true},     // exactly the remaining health
        {0, 250, 0, true},     // overkill stays at 0
        {10, 95, 0, true},     // below the minimum goes to 0
        {10, 90, 10, false},   // exactly the minimum: hurt, no death events, yet not alive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.minHealth << ", damage " << c.damage);
        log.clear();
        health->m_MinHealth = c.minHealth;
        // Revive undoes the previous case's hit and refills to 100. It runs after the log is
        // cleared, so the exact comparison below also shows that reviving raises none of the
        // logged events.
        health->Revive();
        Hit(c.damage);
        EXPECT_EQ(health->CurrentHealth(), c.expectedHealth);
        EXPECT_FALSE(health->IsAlive());
        if (c.dies) {
            EXPECT_EQ(log, (Log{"death", "deathGlobal", "damage", "originate"}));
        } else {
            EXPECT_EQ(log, (Log{"damage", "originate"}));
        }
        // A dead character takes no further hits, silently.
        log.clear();
        Hit(5);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(health->CurrentHealth(), c.expectedHealth);
    }
}

TEST_F(HealthTest, InvincibleIgnoresDamageAndHealingButNotRevival)
{
    health->SetInvincible(true);
    Hit(40);
    // Health is already full, so it would read 100 even if this heal were accepted. The empty
    // heals list is what shows the refusal, because an accepted heal is reported even when it is
    // capped.
    health->Heal(10, false);
    EXPECT_EQ(health->CurrentHealth(), 100);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(heals.empty());

    int revived = 0;
    auto onRevive = [&] { ++revived; };
    health->OnReviveEvent.Add(Delegate<>::FromCallable(onRevive));
    // The character is still invincible and was never dead, yet the revive event is raised.
    health->Revive();
    EXPECT_EQ(revived, 1);
}

TEST_F(HealthTest, HealCapsAtMaximumButReportsTheRequestAndWorksOnTheDead)
{
    Hit(30);
    // 70 + 50 would be 120, so health stops at 100, while listeners are told the 50 that was asked
    // for, not the 30 gained.
    health->Heal(50, false);
    EXPECT_EQ(health->CurrentHealth(), 100);
    EXPECT_EQ(heals, (std::vector<int>{50}));

    Hit(100);
    ASSERT_FALSE(health->IsAlive());
    health->Heal(20, nullptr, nullptr, true);
    EXPECT_EQ(health->CurrentHealth(), 20);   // not refused; revival is another matter
    EXPECT_TRUE(health->IsAlive());

    // The largest heal still caps at the maximum instead of wrapping round.
    health->Heal(std::numeric_limits<int>::max(), false);
    // 20 plus the largest int does not fit in an int, so the cap cannot rest on a plain int sum.
    EXPECT_EQ(health->CurrentHealth(), 100);
}

TEST_F(HealthTest, OriginateDamageNeedsAnExistingOwner)
{
    // No attacker at all: no originate event, on the killing hit too.
    health->ApplyDamage(100, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    EXPECT_EQ(log, (Log{"death", "deathGlobal", "damage"}));

    // An attacker destroyed before the hit lands reads as no owner.
    health->Revive();
    log.clear();
    DamageData stale;
    // The data is filled while the attacker exists and applied after it is gone, as with a hit
    // that lands late.
    stale.SetDamage(10, Engine::Vec3(0.0f), Engine::Vec3(0.0f), attacker, weapon, nullptr, health);
    world.DestroyImmediate(*attacker);
    attacker = nullptr;
    health->ApplyDamage(stale);
    EXPECT_EQ(log, (Log{"damage"}));
    // The originator record is still there and only its owner reads as null, so a non-null
    // originator does not promise an owner.
    EXPECT_EQ(stale.DamageOriginator()->Owner(), nullptr);
}

TEST_F(HealthTest, ImmediateDeathTakesTheWholeHealth)
{
    Hit(35);
    // The damage is whatever health is left, here 100 - 35 = 65, and not a fixed large number.
    health->ImmediateDeath(Engine::Vec3(0.0f), Engine::Vec3(0, 0, 1), attacker, weapon, nullptr);
    EXPECT_EQ(health->CurrentHealth(), 0);
    EXPECT_EQ(lastDamage.Amount, 65);
}

TEST_F(HealthTest, DamageProcessorScalesUpWithCeiling)
{
    auto& processor = attacker->AddComponent<CharacterDamageProcessor>();
    struct Case {
        float multiplier;
        int amount;
        int expected;
    };
    // 1.5 x 15 is 22.5 and goes up to 23. The float 1.1f is slightly above 1.1, so the ceiling of
    // a double-precision product with 10 would be 12; the expected 11 needs the product rounded to
    // float first. 1e30 x 10 is far outside the range of int, where a direct conversion is
    // undefined.
    const Case cases[] = {
        {1.5f, 15, 23}, {0.0f, 40, 0}, {1.1f, 10, 11}, {1.0f, 7, 7},
        {1e30f, 10, std::numeric_limits<int>::max()},   // saturates, never wraps to a heal
    };
    for (const Case& c : cases) {
        processor.m_InitiatingDamageMultiplier = c.multiplier;
        DamageData d;
        d.Amount = c.amount;
        processor.ProcessInitiatingDamage(d);
        EXPECT_EQ(d.Amount, c.expected) << c.multiplier << " x " << c.amount;
    }

    // A zeroed hit is still a hit: it raises the damage event.
    processor.m_InitiatingDamageMultiplier = 0.0f;
    DamageData d;
    d.SetDamage(40, Engine::Vec3(0.0f), Engine::Vec3(0.0f), attacker, &processor, nullptr, health);
    processor.ProcessInitiatingDamage(d);
    health->ApplyDamage(d);
    EXPECT_EQ(health->CurrentHealth(), 100);
    EXPECT_EQ(log, (Log{"damage", "originate"}));
    // A component as the attacking object names its own scene object as the originator.
    EXPECT_EQ(lastDamage.DamageOriginator()->OriginatingSceneObject(), attacker);
}

TEST_F(HealthTest, ADeathOnTheServerIsToldToTheNetworkMonitorOnce)
{
    // A separate character, because the fixture's target has neither of the network components.
    Engine::SceneObject& networked = world.CreateObject("Networked");
    networked.AddComponent<Network::NetworkCharacter>();   // the local layer is always the server
    auto& monitor = networked.AddComponent<RecordingHealthMonitor>();
    auto& networkedHealth = networked.AddComponent<CharacterHealth>();

    networkedHealth.ApplyDamage(40, Engine::Vec3(1, 2, 3), Engine::Vec3(0, 0, 1), attacker, weapon, nullptr, true);
    EXPECT_TRUE(monitor.deaths.empty());
    // 100 - 40 left 60, so this hit takes exactly the rest and kills. The repeat after it meets a
    // dead character and must not add a second report.
    networkedHealth.ApplyDamage(60, Engine::Vec3(1, 2, 3), Engine::Vec3(0, 0, 1), attacker, weapon, nullptr, true);
    networkedHealth.ApplyDamage(60, Engine::Vec3(1, 2, 3), Engine::Vec3(0, 0, 1), attacker, weapon, nullptr, true);
    ASSERT_EQ(monitor.deaths.size(), 1u);
    EXPECT_EQ(monitor.deaths[0].position, Engine::Vec3(1, 2, 3));
    EXPECT_EQ(monitor.deaths[0].force, Engine::Vec3(0, 0, 1));
    EXPECT_EQ(monitor.deaths[0].killer, attacker);
}
