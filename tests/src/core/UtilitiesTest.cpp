/*
 * Exercises small helpers: choosing the k-th smallest element, weighted and uniform random picks,
 * angles and rotations, noise, layers, scale, collider lookup and a map keyed by integers. Fixed
 * inputs are checked against worked tables, random ones against a plain reference such as
 * std::sort or std::map, or against bounds. The fixture seeds the shared generator before each of
 * its tests, so a failure on random input can be repeated. The tests declared without the fixture
 * draw no random numbers themselves.
 */
#include "CoreTestSupport.h"

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsTypes.h"
#include "src/core/CollectionUtils.h"
#include "src/core/IdMap.h"
#include "src/core/ColliderExtensions.h"
#include "src/core/LayerManager.h"
#include "src/core/MathUtility.h"
#include "src/core/MinMax.h"
#include "src/core/Probability.h"
#include "src/core/QuickSelect.h"
#include "src/core/Random.h"
#include "src/core/RaycastHitComparer.h"
#include "src/core/SceneObjectExtensions.h"
#include "src/core/SmoothRandom.h"
#include "src/core/TimeUtility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <vector>

using namespace Controller::Utils;
using namespace CoreTest;
using Corekit::Random;
using Engine::Vec3;

namespace {

// Compares instead of returning a - b, which would overflow for values far apart.
int CompareInts(const int& a, const int& b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Used both by value and through pointers to IWeightItem, the two kinds of container that the
// weighted choice accepts.
struct Item final : IWeightItem {
    float weight = 0.0f;
    explicit Item(float w) : weight(w) {}
    float Weight() const override { return weight; }
};

// Has no base class: a Probability() member is enough for Probability::Get.
struct Chance {
    float p;
    float Probability() const { return p; }
};

// The other fields keep their defaults, so a hit built here is told apart by distance and
// transform alone.
Engine::RaycastHit MakeHit(float distance, Engine::Transform* transform)
{
    Engine::RaycastHit hit;
    hit.distance = distance;
    hit.transform = transform;
    return hit;
}

class CoreUtilities : public ::testing::Test {
protected:
    void SetUp() override { Random::Seed(1234); }
};

} // namespace

// --- selection -----------------------------------------------------------------------------------

TEST_F(CoreUtilities, SmallestKPicksTheKthOfTheFirstCount)
{
    struct Case {
        std::vector<int> buffer;
        int count;
        int k;
        int expected;
    };
    // k counts from 0: in {5, 1, 4} k = 0 gives 1 and k = 2 gives 5. In the last row the count of
    // 9 becomes 4, and the element at k = 3 in sorted order 1, 2, 2, 2 is 2.
    const Case cases[] = {
        {{5, 1, 4}, 3, 0, 1},
        {{5, 1, 4}, 3, 2, 5},
        {{5, 1, 4}, 3, 7, 5},        // k is limited to count - 1
        {{5, 1, 4}, 3, -2, 1},       // and to 0
        {{9, 3, 0, -1}, 2, 0, 3},    // only the first two are looked at
        {{9, 3, 0, -1}, 2, 1, 9},
        {{7}, 1, 0, 7},
        {{2, 2, 2, 1}, 9, 3, 2},     // count is limited to the buffer
    };
    for (const Case& c : cases) {
        // SmallestK rearranges the buffer in place, so it works on a copy and the original stays
        // available for the comparisons below.
        std::vector<int> buffer = c.buffer;
        int* found = QuickSelect::SmallestK(buffer, c.count, c.k, CompareInts);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, c.expected) << "k=" << c.k << " count=" << c.count;
        // Elements may change places, but none may be lost or doubled.
        EXPECT_TRUE(std::is_permutation(buffer.begin(), buffer.end(), c.buffer.begin()));
        if (c.count < static_cast<int>(c.buffer.size())) {
            // The elements from count onwards must not even move.
            EXPECT_TRUE(std::equal(buffer.begin() + c.count, buffer.end(), c.buffer.begin() + c.count));
        }
    }
    std::vector<int> empty;
    // With nothing to choose from the result is null, so callers with a possibly empty buffer have
    // to test it before reading.
    EXPECT_EQ(QuickSelect::SmallestK(empty, 3, 0, CompareInts), nullptr);
    std::vector<int> some{1, 2};
    EXPECT_EQ(QuickSelect::SmallestK(some, 0, 0, CompareInts), nullptr);
}

TEST_F(CoreUtilities, SmallestKPartitionsAroundTheAnswerOnRandomInput)
{
    for (int round = 0; round < 200; ++round) {
        const int size = Random::RangeInt(1, 40);
        std::vector<int> values(static_cast<std::size_t>(size));
        for (int& v : values) {
            v = Random::RangeInt(-10, 10);   // plenty of duplicates
        }
        std::vector<int> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        // RangeInt excludes its upper bound, so size is 1 to 39 and k is a valid index that needs
        // no limiting.
        const int k = Random::RangeInt(0, size);
        int* found = QuickSelect::SmallestK(values, size, k, CompareInts);
        // The answer must stand at index k of the rearranged buffer, not merely have the right
        // value. Callers can then take everything before it as the k smallest.
        ASSERT_EQ(found, &values[static_cast<std::size_t>(k)]);
        ASSERT_EQ(*found, sorted[static_cast<std::size_t>(k)]);
        for (int i = 0; i < size; ++i) {
            // Both comparisons allow equality because duplicates of the answer may end up on
            // either side of it.
            ASSERT_TRUE(i < k ? values[static_cast<std::size_t>(i)] <= *found : values[static_cast<std::size_t>(i)] >= *found);
        }
    }
}

TEST_F(CoreUtilities, HitsWithoutASceneNodeSortLast)
{
    Engine::SceneObject object("Target");
    Engine::Transform* node = &object.GetTransform();
    std::vector<Engine::RaycastHit> hits{MakeHit(1.0f, nullptr), MakeHit(5.0f, node), MakeHit(0.5f, nullptr),
                                         MakeHit(2.0f, node), MakeHit(3.0f, node)};
    std::vector<float> order;
    for (int k = 0; k < 5; ++k) {
        // Each call gets the array as the previous one left it, so the result must not depend on
        // the order of the input. The nearest hit, at 0.5, has no transform and still comes after
        // the one at 5.
        const Engine::RaycastHit* hit = QuickSelect::SmallestK(hits, 5, k, RaycastHitComparer{});
        order.push_back(hit->transform ? hit->distance : -1.0f);
    }
    EXPECT_EQ(order, (std::vector<float>{2.0f, 3.0f, 5.0f, -1.0f, -1.0f}));
    // The extremes place a hit without a transform last whatever the distances. Code that reverses
    // the order should swap the arguments, since negating INT_MIN overflows.
    EXPECT_EQ(RaycastHitComparer::Compare(MakeHit(1, nullptr), MakeHit(2, node)), INT_MAX);
    EXPECT_EQ(RaycastHitComparer::Compare(MakeHit(1, node), MakeHit(2, nullptr)), INT_MIN);
    EXPECT_EQ(RaycastHitComparer::Compare(MakeHit(2, node), MakeHit(2, node)), 0);
    EXPECT_EQ(RaycastHitComparer::Compare(MakeHit(1, node), MakeHit(2, node)), -1);
}

TEST_F(CoreUtilities, WeightedChoiceFollowsTheWeights)
{
    const std::vector<Item> zeroOne{Item(0.0f), Item(1.0f)};
    // A weight of 0 must never win, not even when the draw falls on the very edge of the range.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(Probability::GetWeighted(zeroOne), &zeroOne[1]);
    }

    // [1, 1]: about half each; [1, 3]: about a quarter (bounds are ~6 standard deviations).
    struct Case {
        std::vector<Item> items;
        double expectedFirst;
    };
    // The first item's share is its weight over the sum: 1 / (1 + 3) = 0.25 in the second case.
    const Case cases[] = {{{Item(1.0f), Item(1.0f)}, 0.5}, {{Item(1.0f), Item(3.0f)}, 0.25}, {{Item(2.0f)}, 1.0}};
    for (const Case& c : cases) {
        const int draws = 10000;
        int first = 0;
        for (int i = 0; i < draws; ++i) {
            // Compares addresses: the result has to point into the container, not at a copy.
            first += Probability::GetWeighted(c.items) == &c.items[0] ? 1 : 0;
        }
        EXPECT_NEAR(static_cast<double>(first) / draws, c.expectedFirst, 0.03);
    }

    // Containers of pointers give the chosen pointer; null entries weigh nothing.
    Item heavy(1.0f);
    const std::vector<const IWeightItem*> pointers{nullptr, &heavy, nullptr};
    EXPECT_EQ(Probability::GetWeighted(pointers), &heavy);
    const std::vector<Item> none;
    EXPECT_EQ(Probability::GetWeighted(none), nullptr);
    // No positive weight at all: a uniform pick still returns something.
    const std::vector<Item> zeros{Item(0.0f), Item(0.0f)};
    EXPECT_NE(Probability::GetWeighted(zeros), nullptr);

    // Probabilities of 0 and 1 leave nothing to chance: the first entry is passed over and the
    // second taken, whatever is drawn.
    const std::vector<Chance> chances{{0.0f}, {1.0f}, {0.5f}};
    EXPECT_EQ(Probability::Get(chances), &chances[1]);
    EXPECT_EQ(Probability::Get(std::vector<Chance>{}), nullptr);
}

TEST_F(CoreUtilities, RangesIncludeTheirBoundsAndTheGeneratorIsReproducible)
{
    const IntMinMax burst(2, 4);
    std::set<int> seen;
    // With three possible values, 500 draws make it practically impossible to miss one.
    for (int i = 0; i < 500; ++i) {
        seen.insert(burst.GetRandom());
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(FloatMinMax(5.0f, 5.0f).GetRandom(), 5.0f);
    const FloatMinMax spread(0.5f, 1.5f);
    for (int i = 0; i < 500; ++i) {
        const float v = spread.GetRandom();
        ASSERT_TRUE(v >= 0.5f && v <= 1.5f);
    }
    // The upper bound is included, and here it cannot be turned into an exclusive one by adding 1,
    // since INT_MAX + 1 overflows.
    const IntMinMax extreme(INT_MAX - 1, INT_MAX);
    for (int i = 0; i < 50; ++i) {
        ASSERT_GE(extreme.GetRandom(), INT_MAX - 1);
    }

    // Integer ranges exclude the upper bound; an empty range gives its lower bound.
    std::set<int> ints;
    for (int i = 0; i < 500; ++i) {
        ints.insert(Random::RangeInt(-1, 2));
    }
    EXPECT_EQ(ints, (std::set<int>{-1, 0, 1}));
    EXPECT_EQ(Random::RangeInt(3, 3), 3);
    EXPECT_EQ(Random::RangeInt(3, -3), 3);

    // The float draw reaches both ends of [0, 1]: its 24-bit steps include 0 and 1.
    Corekit::RandomGenerator g(7);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float v = g.Value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    // About one draw in ten thousand lies above 0.9999, so roughly 20 of the 200000 are expected
    // there.
    EXPECT_GT(hi, 0.9999f);

    std::vector<int> a, b;
    Random::Seed(99);
    for (int i = 0; i < 10; ++i) a.push_back(Random::RangeInt(0, 1000));
    // Setting the same seed again must restart the sequence, whatever was drawn in between.
    Random::Seed(99);
    for (int i = 0; i < 10; ++i) b.push_back(Random::RangeInt(0, 1000));
    EXPECT_EQ(a, b);
}

TEST_F(CoreUtilities, ShuffleKeepsTheElementsAndReachesEveryOrder)
{
    std::array<int, 3> items{0, 1, 2};
    std::set<std::array<int, 3>> orders;
    // Three elements have 3! = 6 orders, each expected about 100 times in 600 shuffles. An
    // arrangement with a lost or doubled element would enter the set as an extra one.
    for (int i = 0; i < 600; ++i) {
        CollectionUtils::Shuffle(items);
        orders.insert(items);
    }
    EXPECT_EQ(orders.size(), 6u);
    std::vector<int> one{4};
    CollectionUtils::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{4});
    std::vector<int> none;
    CollectionUtils::Shuffle(none);
}

// --- math ----------------------------------------------------------------------------------------

TEST(CoreMathUtility, InnerAnglesAndClamping)
{
    struct Case {
        float in;
        float out;
    };
    // A full turn is added or taken away where needed: 190 - 360 = -170 and 539 - 360 = 179. Both
    // 180 and -180 stay as they are, so the two ends of the range are not merged.
    const Case inner[] = {{190, -170}, {-190, 170}, {180, 180}, {-180, -180}, {539, 179}, {-539, -179}, {45, 45}};
    for (const Case& c : inner) {
        EXPECT_FLOAT_EQ(MathUtility::ClampInnerAngle(c.in), c.out) << c.in;
    }

    struct ClampCase {
        float angle, delta, min, max, expected;
    };
    // A row holds the angle, the step added to it and the two limits. 40 + 10 = 50 passes 45 and
    // gives 45, while -40 + 10 = -30 stays inside and is returned as it is.
    const ClampCase clamps[] = {
        {100, 50, 30, 30, 30},   // min == max: min, whatever the angle
        {10, 5, -45, 45, 15},    // inside: stepped
        {40, 10, -45, 45, 45},   // would pass max: max
        {-40, -10, -45, 45, -45},
        {-40, 10, -45, 45, -30},
        {0, -60, -45, 45, -60},  // equally near both: judged against max, so stepped past min
    };
    for (const ClampCase& c : clamps) {
        EXPECT_FLOAT_EQ(MathUtility::ClampAngle(c.angle, c.delta, c.min, c.max), c.expected)
            << c.angle << " + " << c.delta << " in [" << c.min << ", " << c.max << "]";
    }
}

TEST(CoreMathUtility, RotationsAndLayers)
{
    const Engine::Quat world = Engine::Math::Euler(10, 70, -20);
    const Engine::Quat local = Engine::Math::Euler(-5, 30, 0);
    // Measures the angle between the rotations instead of comparing components, because q and -q
    // are the same rotation.
    EXPECT_LT(Engine::Math::Angle(MathUtility::InverseTransformQuaternion(world, world * local), local), 0.01f);
    const Vec3 d(0.3f, -0.2f, 0.9f);
    const Vec3 back = MathUtility::InverseTransformDirection(MathUtility::TransformDirection(d, world), world);
    EXPECT_LT(glm::length(back - d), 1e-5f);
    // The round trip above would also pass if both directions turned the wrong way. This pins the
    // sense: a yaw of +90 degrees takes Forward to Right.
    EXPECT_LT(glm::length(MathUtility::TransformDirection(Engine::Math::Forward, Engine::Math::Euler(0, 90, 0)) -
                          Engine::Math::Right),
              1e-5f);

    EXPECT_TRUE(MathUtility::InLayerMask(20, 1u << 20));
    EXPECT_FALSE(MathUtility::InLayerMask(20, ~(1u << 20)));
    // Walks all 32 bits, so a change to the mask constant has to be repeated here.
    for (int layer = 0; layer < 32; ++layer) {
        const bool excluded = layer == 2 || layer == 4 || layer == 5;
        EXPECT_EQ(MathUtility::InLayerMask(layer, LayerManager::SolidObjectLayers), !excluded) << layer;
    }
    // The result is in frames of 1/60 second: a frame of that length gives 1, one twice as long
    // gives 2.
    EXPECT_FLOAT_EQ(TimeUtility::GetFramerateDeltaTime(1.0f / 60.0f), 1.0f);
    EXPECT_FLOAT_EQ(TimeUtility::GetFramerateDeltaTime(1.0f / 30.0f), 2.0f);
}

TEST_F(CoreUtilities, NoiseIsSmoothBoundedAndSeedable)
{
    // The seed alone decides the pattern: equal seeds agree exactly, another seed differs.
    const Perlin a(5), b(5), c(6);
    EXPECT_EQ(a.Noise(0.3f, 0.7f), b.Noise(0.3f, 0.7f));
    EXPECT_NE(a.Noise(0.3f, 0.7f), c.Noise(0.3f, 0.7f));
    // Zero at the lattice points, bounded and continuous between them, finite for any input.
    EXPECT_EQ(a.Noise(3.0f, -2.0f), 0.0f);
    EXPECT_EQ(a.Noise(1.0f), 0.0f);
    EXPECT_EQ(a.Noise(1.0f, 2.0f, 3.0f), 0.0f);
    float previous = a.Noise(0.0f, 0.5f);
    // x runs from 0 to 10 in steps of 0.005, crossing lattice points where a jump between cells
    // would show. The limit of 0.05 per step allows a slope of at most 10.
    for (int i = 1; i <= 2000; ++i) {
        const float x = static_cast<float>(i) * 0.005f;
        const float n = a.Noise(x, 0.5f);
        ASSERT_LE(std::fabs(n), 1.0f);
        ASSERT_LT(std::fabs(n - previous), 0.05f) << x;
        ASSERT_TRUE(std::isfinite(a.Noise(x * 7.0f, -x, x * 3.0f)));
        previous = n;
    }
    // Converting NaN, infinity or 1e12 to a 32-bit int is undefined in C++, so the noise has to
    // deal with such input before it looks up a lattice cell.
    for (const float odd : {1e12f, -1e12f, NAN, INFINITY, -4096.5f}) {
        EXPECT_TRUE(std::isfinite(a.Noise(odd, 0.25f))) << odd;
    }

    // Fewer than one whole octave, or a negative count, is still a valid fractal.
    for (const float octaves : {8.36f, 1.0f, 0.5f, 0.0f, -3.0f}) {
        const FractalNoise fractal(1.27f, 2.04f, octaves, a);
        const float v = fractal.HybridMultifractal(0.37f, 15.73f, 0.58f);
        EXPECT_TRUE(std::isfinite(v)) << octaves;
        // A new object with the same settings must give the identical value, so the result depends
        // on nothing but the settings and the coordinates.
        EXPECT_EQ(v, FractalNoise(1.27f, 2.04f, octaves, a).HybridMultifractal(0.37f, 15.73f, 0.58f));
    }
}

TEST(CoreSmoothRandom, TheCentredVectorIsTheDifferenceOfTwoTimes)
{
    Engine::World world;
    // 30 steps of 0.25 bring game time to 7.5, the number used for t below.
    for (int i = 0; i < 30; ++i) {
        world.Step(0.25f);
    }
    const Vec3 centred = SmoothRandom::GetVector3Centered(3.0f);
    // The last results are overwritten by later calls, so they are compared before the next vector
    // is requested.
    EXPECT_EQ(centred, SmoothRandom::LastResult1() - SmoothRandom::LastResult2());
    EXPECT_EQ(SmoothRandom::GetVector3(3.0f), SmoothRandom::LastResult1());
    // Without speed both sampled times coincide, so the difference is exactly zero and needs no
    // tolerance.
    EXPECT_EQ(SmoothRandom::GetVector3Centered(0.0f), Vec3(0.0f));   // no speed: no jitter
    // 7.5 * 0.01 * 3 = 0.225. The product is written in this form so that it rounds like the time
    // used inside.
    const float t = 7.5f * 0.01f * 3.0f;
    EXPECT_FLOAT_EQ(SmoothRandom::GetVector3(3.0f).y, SmoothRandom::Noise().HybridMultifractal(t, 63.94f, 0.58f));
}

TEST(CoreSmoothRandom, VectorsOfRecentTimesAreTheOnesWorkedOut)
{
    // Times asked twice within the recent list, times long evicted, and times differing in a bit.
    const FractalNoise& noise = SmoothRandom::Noise();
    // Works the vector out directly from the noise, past the list of recent results. The three
    // second coordinates tell the axes apart, and a remembered vector has to equal this one
    // exactly.
    auto fresh = [&](float t) {
        return Vec3(noise.HybridMultifractal(t, 15.73f, 0.58f), noise.HybridMultifractal(t, 63.94f, 0.58f),
                    noise.HybridMultifractal(t, 0.2f, 0.58f));
    };
    std::vector<float> times;
    for (int i = 0; i < 300; ++i) {
        times.push_back(static_cast<float>(i) * 0.0037f - 0.2f);
        // The closest larger float: a lookup that accepted nearly equal times would return its
        // neighbour's vector.
        times.push_back(std::nextafter(times.back(), 1.0f));
    }
    times.push_back(0.0f);
    times.push_back(-0.0f);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < times.size(); ++i) {
            const float t = times[(i * 7 + static_cast<std::size_t>(pass) * 13) % times.size()];
            ASSERT_EQ(SmoothRandom::VectorAt(t), fresh(t)) << t;
            // Asked again at once, while the time is certainly among the recent ones, so a stored
            // result is checked as well as a newly computed one.
            ASSERT_EQ(SmoothRandom::VectorAt(t), fresh(t)) << t;
        }
    }
}

TEST_F(CoreUtilities, LayersOneLevelDownAndGlobalScale)
{
    Engine::World world;
    Engine::SceneObject& root = world.CreateObject("Item");
    Engine::SceneObject& child = world.CreateObject("Model", &root.GetTransform());
    Engine::SceneObject& grandchild = world.CreateObject("Barrel", &child.GetTransform());
    // The layer reaches the object and its direct children. The grandchild keeps 0, so anything
    // deeper must be set separately.
    SceneObjectExtensions::SetLayerRecursively(root, LayerManager::OverlayLayer);
    EXPECT_EQ(root.GetLayer(), 6);
    EXPECT_EQ(child.GetLayer(), 6);
    EXPECT_EQ(grandchild.GetLayer(), 0);

    root.GetTransform().SetLocalScale(Vec3(2.0f, 4.0f, 0.5f));
    // Under a parent scaled by (2, 4, 0.5), a global scale of (1, 2, 3) needs a local one of (0.5,
    // 0.5, 6).
    SceneObjectExtensions::SetGlobalScale(child.GetTransform(), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_LT(glm::length(child.GetTransform().GetLossyScale() - Vec3(1.0f, 2.0f, 3.0f)), 1e-4f);
    // With a parent scale of 0 no local scale can give a global 1, and dividing by it would give
    // infinity. The result only has to stay finite.
    root.GetTransform().SetLocalScale(Vec3(0.0f, 1.0f, 1.0f));
    SceneObjectExtensions::SetGlobalScale(child.GetTransform(), Vec3(1.0f));
    const Vec3 local = child.GetTransform().GetLocalScale();
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
}

namespace {
// Empty, because the lookup goes by component type alone.
class FakeHealth : public Engine::Component {};
} // namespace

TEST(CoreColliderExtensions, HealthIsFoundOnTheBodysObjectElseOnTheCollidersOwn)
{
    Engine::World world;
    Engine::SceneObject& character = world.CreateObject("Character");
    character.AddComponent<Engine::PhysicsBody>();
    FakeHealth& health = character.AddComponent<FakeHealth>();
    // The arm has a collider but neither body nor health; both are on its parent, and the lookup
    // has to go through the body to get there.
    Engine::SceneObject& limb = world.CreateObject("Arm", &character.GetTransform());
    auto& limbCollider = limb.AddComponent<Engine::BoxCollider>();

    // No body here, so the collider's own object is searched.
    Engine::SceneObject& crate = world.CreateObject("Crate");
    auto& crateCollider = crate.AddComponent<Engine::BoxCollider>();
    FakeHealth& crateHealth = crate.AddComponent<FakeHealth>();
    Engine::SceneObject& wall = world.CreateObject("Wall");
    auto& wallCollider = wall.AddComponent<Engine::BoxCollider>();

    FakeHealth* found = nullptr;
    EXPECT_TRUE(ColliderExtensions::TryGetColliderHealth(limbCollider, found));
    EXPECT_EQ(found, &health);
    EXPECT_TRUE(ColliderExtensions::TryGetColliderHealth(crateCollider, found));
    EXPECT_EQ(found, &crateHealth);
    // found still points at the crate's health before this call, so the null afterwards shows that
    // a failed lookup clears it.
    EXPECT_FALSE(ColliderExtensions::TryGetColliderHealth(wallCollider, found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(CoreUtilities, IdMapAgreesWithAReferenceMapUnderChurn)
{
    // Few keys keep the table at its smallest, so probe runs often wrap past its end; many keys
    // make it grow while entries come and go.
    for (const int distinct : {6, 80}) {
        // Fewer rounds for the large key set, because every step compares the whole reference map.
        for (int round = 0; round < (distinct < 10 ? 100 : 10); ++round) {
            std::vector<std::int32_t> keys(static_cast<std::size_t>(distinct));
            for (std::int32_t& k : keys) {
                // Keys may be negative or drawn twice. A repeat does no harm, since both maps are
                // given the same key.
                k = Random::RangeInt(-1000000, 1000000);
            }
            Corekit::IdMap<int> map;
            std::map<std::int32_t, int> reference;
            for (int step = 0; step < 400; ++step) {
                const std::int32_t key = keys[static_cast<std::size_t>(Random::RangeInt(0, distinct))];
                // RangeInt(0, 3) gives 0, 1 or 2, so about one step in three erases. The key is
                // often absent, and Erase must then return false.
                if (Random::RangeInt(0, 3) == 0) {
                    ASSERT_EQ(map.Erase(key), reference.erase(key) == 1);
                } else {
                    // The step number serves as the value, so an insert that failed to replace an
                    // older entry would be noticed.
                    map.Insert(key, step);
                    reference[key] = step;
                }
                ASSERT_EQ(map.Size(), reference.size());
                // Checks every remaining key after each step: erasing one entry can break the
                // probe run that leads to another, and the loss would show only when that other
                // key is looked up.
                for (const auto& [k, v] : reference) {
                    const int* found = map.Find(k);
                    ASSERT_NE(found, nullptr) << distinct << " keys, step " << step;
                    ASSERT_EQ(*found, v);
                }
            }
        }
    }
}
