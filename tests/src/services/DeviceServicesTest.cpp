// The small device services: command-line reading, clip sets, the frame-rate average and the
// debug sphere's points.
#include "../ui/UiTestSupport.h"

#include "src/services/AudioManager.h"
#include "src/services/CommandLineUtils.h"
#include "src/services/DebugUtils.h"
#include "src/services/FPSCounter.h"

#include "engine/audio/AudioClipSet.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

using Services::CommandLineUtils;

namespace {

using Args = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The rows run through one loop, so a new case is just another line in the table. With "-map A
// -map B" the search stops at the first "-map" and yields "A"; a name in last place has nothing
// after it and counts as not found.
TEST(CommandLineUtils, TryGetArgTakesTheArgumentAfterTheFirstMatch)
{
    const struct {
        Args args;
        const char* name;
        bool found;
        const char* value;
    } cases[] = {
        {{"-map", "Courtyard"}, "-map", true, "Courtyard"},
        {{"-map", "A", "-map", "B"}, "-map", true, "A"},
        {{"-x", "1", "-map"}, "-map", false, ""},          // last, with no value
        {{"-map", "-map", "B"}, "-map", true, "-map"},     // the value is whatever follows
        {{" -map", "A"}, "-map", false, ""},               // names match exactly
        {{}, "-map", false, ""},
    };
    for (const auto& c : cases) {
        // The output starts out filled, so the rows that expect "" also prove that a miss clears
        // the caller's string instead of leaving the old text in it.
        std::string value = "stale";
        EXPECT_EQ(CommandLineUtils::TryGetArg(c.args, c.name, value), c.found) << c.name;
        EXPECT_EQ(value, c.value);
    }
}

TEST(CommandLineUtils, GetArgumentListPairsEveryPrefixedArgumentWithTheNextOne)
{
    // The key is the argument with surrounding blanks trimmed and the prefix cut out wherever it
    // occurs: " --bot-count " with "--bot-" becomes "count", and "-a-b" with "-" becomes "ab". A
    // prefixed argument in last place has no partner and gives no pair.
    const struct {
        Args args;
        const char* prefix;
        Pairs pairs;
    } cases[] = {
        {{"-a", "1", "-b"}, "-", {{"a", "1"}}},
        {{"-a", "-b", "2"}, "-", {{"a", "-b"}, {"b", "2"}}},   // values are examined too
        {{" --bot-count ", "4", "--map", "x"}, "--bot-", {{"count", "4"}}},
        {{"-a-b", "1"}, "-", {{"ab", "1"}}},                   // every occurrence goes
        {{"a", "1"}, "-", {}},
    };
    for (const auto& c : cases) {
        // The first argument labels a failing row, so each row needs at least one; front() on an
        // empty vector is undefined.
        EXPECT_EQ(CommandLineUtils::GetArgumentList(c.args, c.prefix), c.pairs) << c.args.front();
    }
}

TEST(CommandLineUtils, HeadlessNeedsBothSwitches)
{
    // The whole command line comes in as one string, and the two switches need not stand next to
    // each other.
    EXPECT_TRUE(CommandLineUtils::IsHeadlessMode("-batchmode --frames 5 -nographics"));
    EXPECT_FALSE(CommandLineUtils::IsHeadlessMode("-batchmode --frames 5"));
    EXPECT_FALSE(CommandLineUtils::IsHeadlessMode("-nographics"));
}

Engine::AudioClipRef Clip(const char* name)
{
    Engine::AudioClipRef ref;
    ref.m_Name = name;
    return ref;
}

class ClipSetTest : public UiTest::UiFixture {};

TEST_F(ClipSetTest, AnEmptySetPlaysNothingAndAFullOneGivesEachOfItsClips)
{
    Engine::AudioSource& source = world.CreateObject("Speaker").AddComponent<Engine::AudioSource>();
    const Engine::AudioClipSet empty;
    EXPECT_EQ(empty.GetRandomClip(), nullptr);
    EXPECT_FALSE(Engine::PlayClipSet(source, empty));
    Services::AudioManager::PlayAudioClipSet(source, empty);   // nothing, and no failure

    Engine::AudioClipSetSerializable takes;
    takes.m_Clips = {Clip("Hurt"), Clip("Death")};
    std::set<const Engine::AudioClip*> picked;
    // With two equally likely clips, the chance that 64 picks miss one of them is 2 in 2^64, so
    // the random choice does not make the test flicker.
    for (int i = 0; i < 64; ++i) picked.insert(takes.GetRandomClip());
    EXPECT_EQ(picked, (std::set<const Engine::AudioClip*>{Engine::AudioClips::Find("Hurt"), Engine::AudioClips::Find("Death")}));
    // If a name did not resolve, null would stand on both sides of the comparison above and it
    // would still pass; this line rules that out.
    EXPECT_EQ(picked.count(nullptr), 0u);
    EXPECT_TRUE(Engine::PlayClipSet(source, takes));

    Engine::Log::ScopedCapture capture;   // the missing clip is reported once
    Engine::AudioClipSetSerializable missing;
    missing.m_Clips = {Clip("NoSuchSound")};
    EXPECT_FALSE(Engine::PlayClipSet(source, missing));
}

TEST_F(ClipSetTest, TheDefaultSourceIsTheManagersOwnAndTakesTheVolume)
{
    Services::AudioManager* audio = Services::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    Engine::AudioSource& source = audio->DefaultAudioSource();
    EXPECT_EQ(&source, audio->GetComponent<Engine::AudioSource>());
    // Asking again must return the same source, not add another one to the manager's object.
    EXPECT_EQ(&audio->DefaultAudioSource(), &source);
    Engine::AudioClipSetSerializable takes;
    takes.m_Clips = {Clip("Hurt")};
    audio->PlayAudioClipSet(takes, 0.25f);
    // Exact comparison works because 0.25 has an exact float representation.
    EXPECT_EQ(source.GetVolume(), 0.25f);
}

class FrameRateTest : public UiTest::UiFixture {};

TEST_F(FrameRateTest, TheReadoutSettlesOnTheFrameRate)
{
    auto& counter = world.CreateObject("FPS").AddComponent<Services::FPSCounter>();
    EXPECT_EQ(counter.FramesPerSecond(), 0.0f);
    // Sixty steps of 1/50 s make 1.2 s of game time. The second run must land within 0.01 of 25,
    // so by its end the frames at 50 may no longer weigh on the average.
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 50.0f);
    EXPECT_NEAR(counter.FramesPerSecond(), 50.0f, 0.01f);
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 25.0f);
    EXPECT_NEAR(counter.FramesPerSecond(), 25.0f, 0.01f);
}

TEST(DebugUtils, TheUnitSphereIsThreeCirclesOfItsPoints)
{
    const auto points = Services::DebugUtils::MakeUnitSphere(4);
    ASSERT_EQ(points.size(), 12u);
    // Four points a circle means quarter turns: the rows are (cos, sin, 0), (0, cos, sin) and
    // (sin, 0, cos) at 0, 90, 180 and 270 degrees, each with w = 1. The order matters, since
    // points are compared by index.
    const Engine::Vec4 expected[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1},
                                     {0, 1, 0, 1}, {0, 0, 1, 1}, {0, -1, 0, 1}, {0, 0, -1, 1},
                                     {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, -1, 1}, {-1, 0, 0, 1}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(points[i][k], expected[i][k], 1e-6f) << i;
    }
    // The shared sphere has 16 points a circle: 3 x 16 = 48.
    EXPECT_EQ(Services::DebugUtils::UnitSphere().size(), 48u);
}

} // namespace
