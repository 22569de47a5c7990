/*
 * Checks that input written to a recording file comes back frame by frame when replayed. The
 * round-trip tests drive an Input through scripted frames, take a Snapshot after each Advance,
 * close the recording, and compare those snapshots with what a second Input reports while it
 * replays the file. The recording must be stopped before the replay starts, because the file only
 * takes its final content then. The other tests cover the loader's refusal of malformed and
 * oversized files, and the rule that an earlier recording survives until a new one is complete.
 */
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/input/InputTestEvents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Engine {
namespace {

using namespace Engine::Testing;

// A file in a fresh folder of its own, removed at the end of the test.
class TempFile {
public:
    explicit TempFile(const char* name) : m_path(m_dir / name) {}
    const std::string& Path() const { return m_path; }
    void Write(const std::string& bytes) const { std::ofstream(m_path, std::ios::binary) << bytes; }

private:
    // Declared before m_path, whose initializer uses it; members are built in declaration order.
    TestSupport::TempDir m_dir;
    std::string m_path;
};

// Small on purpose: Vertical, Mouse Y and Fire1 are left out, though Take asks for them too.
InputMap SmallMap()
{
    InputMap map;
    InputAxis h;
    h.m_Name = "Horizontal";
    h.m_PositiveKeys = {"D"};
    h.m_GamepadAxis = GamepadAxis::LeftX;
    InputAxis look;
    look.m_Name = "Mouse X";
    look.m_MouseAxis = MouseAxis::X;
    look.m_MouseSensitivity = 0.1f;
    map.m_Axes = {h, look};
    InputButton jump;
    jump.m_Name = "Jump";
    jump.m_Keys = {"Space"};
    map.m_Buttons = {jump};
    return map;
}

// The defaulted comparison is exact, floats included, so a replay has to restore the recorded
// values bit for bit in effect, with no tolerance for rounding in the text file.
struct Snapshot {
    std::vector<float> axes;
    std::vector<int> buttons;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Reads a fixed list of names from the platform frame and then from the touch frame. The order
// matters to tests that index the result: axes[1] is the platform's Mouse X and buttons[0] its
// Jump.
Snapshot Take(const Input& input)
{
    Snapshot s;
    for (const InputFrame* f : {&input.Platform(), &input.Touch()}) {
        for (const char* a : {"Horizontal", "Mouse X", "Vertical", "Mouse Y"}) s.axes.push_back(f->GetAxisRaw(a));
        for (const char* b : {"Jump", "Fire1"}) {
            // Packs the three states into one number: held is 1, pressed 2, released 4. A button
            // that went down this frame and is still down gives 3, and a tap within one frame
            // gives 6.
            s.buttons.push_back(f->GetButton(b) | f->GetButtonDown(b) << 1 | f->GetButtonUp(b) << 2);
        }
    }
    return s;
}

TEST(InputRecording, ReplayGivesBackEveryFrame)
{
    TempFile file("round-trip.input");
    const InputMap map = SmallMap();
    std::vector<Snapshot> recorded;
    {
        Input input;
        input.SetMap(&map);
        // Sent before the first finger so that touch fractions have a screen size to be turned
        // into pixels with.
        input.HandleEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 500));
        ASSERT_TRUE(input.StartRecording(file.Path()));
        // One inner list per frame. Together they mix keys, mouse, stick and fingers, end a tap
        // inside one frame, and finish with an empty frame, which must be recorded as well.
        const std::vector<std::vector<SDL_Event>> script = {
            {KeyEvent(SDL_SCANCODE_D, true), MouseMotion(0, 0, 3, 0)},
            {PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTX, -12345), KeyEvent(SDL_SCANCODE_SPACE, true)},
            {KeyEvent(SDL_SCANCODE_D, false), MouseMotion(0, 0, -7, 1)},
            {KeyEvent(SDL_SCANCODE_SPACE, false), FingerEvent(SDL_FINGERDOWN, 9, 0.2f, 0.5f)},
            {FingerEvent(SDL_FINGERMOTION, 9, 0.23f, 0.41f), FingerEvent(SDL_FINGERDOWN, 8, 0.8f, 0.5f)},
            {FingerEvent(SDL_FINGERMOTION, 8, 0.7f, 0.45f), KeyEvent(SDL_SCANCODE_SPACE, true), KeyEvent(SDL_SCANCODE_SPACE, false)},
            {},
        };
        for (const auto& events : script) {
            for (const SDL_Event& e : events) input.HandleEvent(e);
            input.Advance(1.0f / 60.0f);
            recorded.push_back(Take(input));
        }
        input.StopRecording();
    }

    // The replaying run has a different map: the recording brings its own names.
    Input input;     // systems outlive the world they are added to
    World world;
    world.AddSystem(input);
    // No map was set on this Input, so the names can only come from the file.
    ASSERT_TRUE(input.StartReplay(file.Path()));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        input.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE, i % 2 == 0));   // live input is ignored
        // The world drives the input as one of its systems here, in place of a direct Advance.
        world.Step(1.0f / 60.0f);
        EXPECT_EQ(Take(input), recorded[i]) << "frame " << i;
    }
    // Playing the last frame does not end the replay. The next step finds nothing left, logs the
    // end and goes back to live input.
    EXPECT_TRUE(input.IsReplaying());
    Log::ScopedCapture log;
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(input.IsReplaying());
    EXPECT_TRUE(log.Contains("finished after 7 frames"));
    EXPECT_EQ(Take(input), Take(Input()));   // back to live (and idle) input
}

// A program-driven device writes after the real ones (it wins), its frames are recorded, and a
// replay of them stands in for it (it is not asked while the replay runs).
TEST(InputRecording, AVirtualDeviceIsRecordedAndAReplayStandsInForIt)
{
    struct Device final : VirtualInputDevice {
        int calls = 0;
        void Fill(InputFrame& platform, float /*frameSeconds*/) override
        {
            ++calls;
            // Gives 2.5, 5 and 7.5 on successive calls, so each frame is distinct. The lookups
            // assume the map has both names: a negative index would turn into a huge one in the
            // cast.
            platform.SetAxis(static_cast<std::size_t>(platform.FindAxis("Mouse X")), 2.5f * static_cast<float>(calls));
            const std::size_t jump = static_cast<std::size_t>(platform.FindButton("Jump"));
            platform.SetButtons(jump, calls == 2 ? InputFrame::Held | InputFrame::Pressed : 0);
        }
    };
    TempFile file("virtual.input");
    const InputMap map = SmallMap();
    Device device;
    std::vector<Snapshot> recorded;
    {
        Input input;
        input.SetMap(&map);
        input.SetVirtualDevice(&device);
        ASSERT_TRUE(input.StartRecording(file.Path()));
        // Without the device this would read 40 * 0.1 = 4, so the 2.5 expected below shows which
        // value won.
        input.HandleEvent(MouseMotion(0, 0, 40, 0));   // the device's value replaces the mouse's
        for (int frame = 0; frame < 3; ++frame) {
            input.Advance(1.0f / 60.0f);
            recorded.push_back(Take(input));
        }
        ASSERT_TRUE(input.StopRecording());
    }
    EXPECT_EQ(recorded[0].axes[1], 2.5f);
    // Held and pressed together, 1 | 2, from the device's second call.
    EXPECT_EQ(recorded[1].buttons[0], 3);

    Input input;
    input.SetMap(&map);
    // The device is attached during the replay as well, so the call count below can show that it
    // was left alone.
    input.SetVirtualDevice(&device);
    ASSERT_TRUE(input.StartReplay(file.Path()));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        input.Advance(1.0f / 60.0f);
        EXPECT_EQ(Take(input), recorded[i]) << "frame " << i;
    }
    // Three calls from the recording and none from the replay.
    EXPECT_EQ(device.calls, 3);
}

TEST(InputRecording, BadFilesAreRefusedWithOneLine)
{
    const std::string header = "fivefold-input 1\nplatform-axes 1\nHorizontal\nplatform-buttons 1\nJump\n"
                               "touch-axes 0\ntouch-buttons 0\nframes\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", "", "line 1: not an input recording"},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "not an input recording"},
        {"wrong version", "fivefold-input 2\n", "not an input recording"},
        {"missing section", "fivefold-input 1\nplatform-axes 0\n", "missing \"platform-buttons\""},
        {"bad count", "fivefold-input 1\nplatform-axes many\n", "expected \"platform-axes <count>\""},
        {"huge count", "fivefold-input 1\nplatform-axes 99999999999\n", "up to 4096"},
        {"truncated names", "fivefold-input 1\nplatform-axes 3\nA\n", "ends inside a list"},
        {"repeated name", "fivefold-input 1\nplatform-axes 2\nA\nA\n", "listed twice"},
        {"no frames line", header.substr(0, header.size() - 7), "expected \"frames\""},
        {"too few values", header + "0.5 1\n0.5\n", "line 10: expected 1 axis values and 1 button values"},
        {"too many values", header + "0.5 1 1\n", "more than 2 values"},
        {"not a number", header + "abc 1\n", "expected 1 axis values"},
        {"infinite", header + "inf 1\n", "expected 1 axis values"},
        {"bad bits", header + "0 9\n", "(0 to 7)"},
        {"negative bits", header + "0 -1\n", "(0 to 7)"},
    };
    TempFile file("bad.input");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file.Write(c.bytes);
        // A fresh capture for each case, so that the count of one below covers this file alone.
        Log::ScopedCapture log;
        Input input;
        EXPECT_FALSE(input.StartReplay(file.Path()));
        EXPECT_FALSE(input.IsReplaying());
        // Must stop the test on failure, since the next line reads entry 0.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_NE(log.Entries()[0].message.find(c.problem), std::string::npos) << log.Entries()[0].message;
    }

    Log::ScopedCapture log;
    Input input;
    EXPECT_FALSE(input.StartReplay("/nonexistent/folder/none.input"));
    EXPECT_FALSE(input.StartRecording("/nonexistent/folder/out.input"));
    // One line for each of the two failed calls.
    EXPECT_EQ(log.Entries().size(), 2u);

    // A good file with blank lines and Windows line ends plays.
    file.Write("fivefold-input 1\r\nplatform-axes 1\r\nHorizontal\r\nplatform-buttons 0\r\ntouch-axes 0\r\n"
               "touch-buttons 0\r\nframes\r\n0.25\r\n\r\n");
    EXPECT_TRUE(input.StartReplay(file.Path()));
    input.Advance(0.02f);
    // With one axis and no buttons, a frame line holds a single value.
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.25f);
}

TEST(InputRecording, AHugeFileIsRefusedWithoutBeingReadWhole)
{
    // Sparse files: gigabytes on paper, nothing on disk. Reading one whole would take its size
    // in memory; the replay gives up after one overlong line.
    const std::string header = "fivefold-input 1\nplatform-axes 0\nplatform-buttons 0\ntouch-axes 0\n"
                               "touch-buttons 0\nframes\n";
    const struct {
        const char* name;
        std::string start;
        const char* problem;
    } cases[] = {
        {"zeros", "", "line 1: longer than"},
        {"a header, then zeros", header, "line 7: longer than"},
    };
    TempFile file("huge.input");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file.Write(c.start);
        // Grows the file to 3 GiB. The wide type is needed because 3 << 30 does not fit in a
        // 32-bit int.
        std::filesystem::resize_file(file.Path(), std::uintmax_t{3} << 30);
        InputReplay replay;
        std::string error;
        EXPECT_FALSE(replay.Load(file.Path(), error));
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // A failed load must leave no frames behind, even when the header itself was read without
        // trouble.
        EXPECT_EQ(replay.FrameCount(), 0u);
    }
}

TEST(InputRecording, ARecordingAppearsWholeOrNotAtAll)
{
    TempFile file("kept.input");
    file.Write("an earlier recording\n");
    const InputMap map = SmallMap();
    {
        Input input;
        input.SetMap(&map);
        ASSERT_TRUE(input.StartRecording(file.Path()));
        input.Advance(1.0f / 60.0f);
        // Opened while the recording is still running, to see what another reader of the path
        // would get.
        std::ifstream before(file.Path());
        std::string first;
        std::getline(before, first);
        EXPECT_EQ(first, "an earlier recording");   // untouched until the recording is closed
        EXPECT_TRUE(input.StopRecording());
    }
    InputReplay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(file.Path(), error)) << error;
    EXPECT_EQ(replay.FrameCount(), 1u);
    // Counts the entries of the temporary folder, which holds nothing but this recording.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(file.Path()).parent_path()),
                            std::filesystem::directory_iterator()),
              1);   // no part file left beside it

    // On Linux this device fails writes as if the disk were full. Systems without it skip the
    // block.
    if (std::filesystem::exists("/dev/full")) {
        Log::ScopedCapture log;
        Input input;
        input.SetMap(&map);
        ASSERT_TRUE(input.StartRecording("/dev/full"));
        for (int frame = 0; frame < 3; ++frame) input.Advance(1.0f / 60.0f);
        // Starting succeeds and the failure shows when the recording is closed, so callers have to
        // check this result.
        EXPECT_FALSE(input.StopRecording());
        EXPECT_TRUE(log.Contains("incomplete")) << "a full disk is reported";
    }
}

} // namespace
} // namespace Engine
