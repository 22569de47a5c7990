/*
 * Checks a singleton component that finds or creates itself on first use, booleans and dates kept
 * in a preference store, layer masks and the removal of child objects. The singleton and transform
 * tests run in the world of the shared fixture. The preference tests use a store of their own in
 * memory, except for the one that checks the default store and therefore deletes its key again.
 */
#include "CoreTestSupport.h"

#include "engine/platform/PreferenceStore.h"
#include "src/core/Extensions.h"
#include "src/core/Singleton.h"
#include "src/core/StoredPrefs.h"

#include <array>
#include <string>
#include <vector>

using namespace Corekit;
using namespace CoreTest;

namespace Game::Testing {

// Asks for the instance while it is still being created. If that call made a second component,
// seenFromCreate would differ from the pointer the outer call returns.
class Manager final : public Corekit::Singleton<Manager> {
public:
    // Counted per component, not per type: it shows that OnCreate ran once on this one. A second
    // component is found by counting the objects in the world.
    int creations = 0;
    Manager* seenFromCreate = nullptr;
    void OnCreate() override
    {
        Singleton::OnCreate();
        ++creations;
        seenFromCreate = Instance();   // re-entrant: the new component is already remembered
    }
};

class Placed final : public Corekit::Singleton<Placed> {};

} // namespace Game::Testing

using Game::Testing::Manager;
using Game::Testing::Placed;

namespace {

using CoreSingleton = CoreFixture;
using CoreTransformExtensions = CoreFixture;

} // namespace

TEST_F(CoreSingleton, InstanceCreatesOneNamedObjectOnFirstUse)
{
    Manager* first = Manager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSceneObject().GetName(), "[S] Game::Testing::Manager");
    EXPECT_TRUE(first->GetSceneObject().IsKeptAcrossSceneLoads());
    EXPECT_EQ(first->creations, 1);
    EXPECT_EQ(first->seenFromCreate, first);
    EXPECT_EQ(Manager::Instance(), first);
    std::vector<Manager*> all;
    world.FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(CoreSingleton, APlacedComponentIsFoundAndADestroyedOneReadsNull)
{
    // Being first, it would be returned by a search that took the first match without looking at
    // the active state.
    Engine::SceneObject& inactive = world.CreateObject("Inactive");   // first in the scene
    Engine::SceneObject& host = world.CreateObject("Host");
    inactive.SetActive(false);
    inactive.AddComponent<Placed>();
    Placed& placed = host.AddComponent<Placed>();
    EXPECT_EQ(Placed::Instance(), &placed);   // the active one, not the inactive one

    world.DestroyImmediate(host);
    // Destroying the remembered component raises the quitting flag, and Instance then gives null
    // instead of creating a replacement.
    EXPECT_TRUE(Placed::IsApplicationQuitting());
    EXPECT_EQ(Placed::Instance(), nullptr);

    // Another T created: found again.
    Placed& next = world.CreateObject("Next").AddComponent<Placed>();
    EXPECT_FALSE(Placed::IsApplicationQuitting());
    EXPECT_EQ(Placed::Instance(), &next);

    // The start-up reset clears the flag and the remembered instance.
    Placed::QuitApplication();
    // Null although next is still alive: the flag alone decides. After the reset the same
    // component is found again and no new one is made.
    EXPECT_EQ(Placed::Instance(), nullptr);
    Core::ResetDomain();
    EXPECT_EQ(Placed::Instance(), &next);
}

TEST(CoreStoredPrefs, BoolsAreOneOrNotOne)
{
    Engine::PreferenceStore store;   // in memory
    struct Case {
        const char* what;
        int stored;          // -1: absent
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"absent, default true", -1, true, true},
        {"absent, default false", -1, false, false},
        {"1", 1, false, true},
        {"0", 0, true, false},
        {"2 is not true", 2, true, false},
    };
    // The store is emptied first so that the absent rows really find nothing. In the rows with a
    // stored number the default is the opposite of the expected result, so returning the default
    // by mistake would fail.
    for (const Case& c : cases) {
        store.DeleteAll();
        if (c.stored >= 0) {
            store.SetInt("Flag", c.stored);
        }
        EXPECT_EQ(StoredPrefs::GetBool(store, "Flag", c.defaultValue), c.expected) << c.what;
    }
    StoredPrefs::SetBool(store, "Flag", true);
    // The default of 7 is neither 0 nor 1, so a key that was never written cannot pass for a
    // stored value.
    EXPECT_EQ(store.GetInt("Flag", 7), 1);
    StoredPrefs::SetBool(store, "Flag", false);
    EXPECT_EQ(store.GetInt("Flag", 7), 0);
}

TEST(CoreStoredPrefs, DateTimesAreTickCountsAndBadTextReadsAsTheDefault)
{
    Engine::PreferenceStore store;
    // 42 differs from the ticks of every valid row, so a result of 42 can only be the fallback.
    const DateTime fallback = DateTime::FromTicks(42);
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    // The text must be one whole number and nothing else: no trailing letters, no leading blank,
    // at most one sign. So "+7" reads as 7 while "+-5" gives 42. A number that parses must also
    // lie within the calendar.
    const Case cases[] = {
        {"abc", 42},
        {"", 42},
        {"123abc", 42},
        {" 5", 42},
        {"99999999999999999999", 42},   // beyond 64 bits
        {"-5", 42},                     // a number, but before the calendar starts
        {"3155378976000000000", 42},    // after it ends
        {"+-5", 42},
        {"0", 0},
        {"+7", 7},
        {"638000000000000000", 638000000000000000},
    };
    for (const Case& c : cases) {
        store.SetString("When", c.text);
        EXPECT_EQ(StoredPrefs::GetDateTime(store, "When", fallback).Ticks(), c.expected) << c.text;
    }
    store.DeleteKey("When");
    EXPECT_EQ(StoredPrefs::GetDateTime(store, "When", fallback), fallback);

    const DateTime now = DateTime::UtcNow();
    StoredPrefs::SetDateTime(store, "When", now);
    EXPECT_EQ(StoredPrefs::GetDateTime(store, "When", fallback), now);
    EXPECT_EQ(store.GetString("When"), std::to_string(now.Ticks()));
    // The Unix epoch is where the tick count says it is.
    EXPECT_EQ(DateTime::FromSystemClock(std::chrono::system_clock::time_point{}).Ticks(), DateTime::UnixEpochTicks);
    // Ten million ticks make one second, so a tick is 100 nanoseconds.
    EXPECT_EQ(DateTime::FromTicks(DateTime::UnixEpochTicks + 10'000'000).ToSystemClock().time_since_epoch(),
              std::chrono::seconds(1));
}

TEST(CoreStoredPrefs, TheGameStoreIsUsedByDefault)
{
    // This is the store the game uses, hence the prefixed key and its deletion at the end. EXPECT
    // does not end the test on failure, so the deletion is reached even then.
    Engine::PreferenceStore& prefs = Engine::PreferenceStore::Instance();
    StoredPrefs::SetBool("CoreTest.Flag", true);
    EXPECT_EQ(prefs.GetInt("CoreTest.Flag"), 1);
    EXPECT_TRUE(StoredPrefs::GetBool("CoreTest.Flag", false));
    prefs.DeleteKey("CoreTest.Flag");
}

TEST(CoreCommonExtensions, LayersAreBitsOfTheMask)
{
    // Bits 20 and 3 are set. Layer numbers are reduced to their low five bits before the test: 52
    // - 32 = 20 and -29 + 32 = 3.
    const std::uint32_t mask = (1u << 20) | (1u << 3);
    EXPECT_TRUE(CommonExtensions::ContainsLayer(mask, 20));
    EXPECT_FALSE(CommonExtensions::ContainsLayer(mask, 21));
    EXPECT_TRUE(CommonExtensions::ContainsLayer(mask, 52));    // 52 mod 32 = 20
    EXPECT_TRUE(CommonExtensions::ContainsLayer(mask, -29));   // low five bits: 3
    // An empty list asks for nothing, so the answer is true whatever the mask.
    EXPECT_TRUE(CommonExtensions::ContainsAllLayers(mask, {}));
    const std::array<int, 2> both{20, 3};
    const std::array<int, 2> oneMissing{20, 4};
    EXPECT_TRUE(CommonExtensions::ContainsAllLayers(mask, both));
    EXPECT_FALSE(CommonExtensions::ContainsAllLayers(mask, oneMissing));
}

TEST_F(CoreTransformExtensions, DestroyChildrenWaitsForTheEndOfTheFrameImmediateDoesNot)
{
    Engine::SceneObject& list = world.CreateObject("List");
    for (int i = 0; i < 3; ++i) {
        world.CreateObject("Row", &list.GetTransform()).GetTransform();
    }
    TransformExtensions::DestroyChildren(list.GetTransform());
    // The old children are still counted until the frame ends, so code that refills the list in
    // the same frame sees both old and new rows.
    EXPECT_EQ(list.GetTransform().GetChildCount(), 3);
    world.Step(Frame);
    EXPECT_EQ(list.GetTransform().GetChildCount(), 0);

    for (int i = 0; i < 3; ++i) {
        world.CreateObject("Row", &list.GetTransform());
    }
    // Here the count must be 0 with no step in between.
    TransformExtensions::DestroyChildrenImmediate(list.GetTransform());
    EXPECT_EQ(list.GetTransform().GetChildCount(), 0);
    TransformExtensions::DestroyChildrenImmediate(list.GetTransform());   // none: nothing to do
}
