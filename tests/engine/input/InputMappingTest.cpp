/*
 * Feeds hand-made SDL events to an Input and checks the axes and buttons it reports once Advance
 * has closed the frame. Mouse travel and press or release edges last for that one frame, while
 * held keys and stick positions carry over to the next. The fixture binds one Input to a map built
 * in code, and the step tables run on it in order, so a row starts from whatever the rows before
 * it left held. The asset tests use Inputs of their own, one with the shipped layouts and one with
 * a misspelt key.
 */
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/TouchLayout.h"

#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/setup/EngineTypes.h"
#include "engine/platform/Log.h"
#include "engine/input/InputTestEvents.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

using namespace Engine::Testing;

// The expected numbers in the step tables follow from the sensitivities, rates and bindings set
// here, so a change to one means recomputing the other.
InputMap MakeMap()
{
    InputMap map;
    InputAxis horizontal;
    horizontal.m_Name = "Horizontal";
    horizontal.m_PositiveKeys = {"D", "Right"};
    horizontal.m_NegativeKeys = {"A"};
    horizontal.m_GamepadAxis = GamepadAxis::LeftX;
    InputAxis vertical;
    vertical.m_Name = "Vertical";
    vertical.m_GamepadAxis = GamepadAxis::LeftY;
    // SDL reports a stick pushed down as positive Y, so the inversion makes 32767 read as -1.
    vertical.m_InvertGamepad = true;
    InputAxis mouseX;
    mouseX.m_Name = "Mouse X";
    mouseX.m_MouseAxis = MouseAxis::X;
    mouseX.m_MouseSensitivity = 0.5f;
    mouseX.m_GamepadAxis = GamepadAxis::RightX;
    // A stick held over is a speed, not a position: full deflection for a 0.02 s frame adds 100 *
    // 0.02 = 2 to the axis.
    mouseX.m_GamepadRate = 100.0f;
    InputAxis mouseY;
    mouseY.m_Name = "Mouse Y";
    mouseY.m_MouseAxis = MouseAxis::Y;
    mouseY.m_MouseSensitivity = 0.5f;
    map.m_Axes = {horizontal, vertical, mouseX, mouseY};

    InputButton jump;
    jump.m_Name = "Jump";
    jump.m_Keys = {"Space"};
    jump.m_GamepadButtons = {GamepadButton::A};
    InputButton fire;
    fire.m_Name = "Fire1";
    fire.m_MouseButtons = {MouseButton::Left};
    // Fire1 has a trigger and a mouse button as sources, which lets one name be tested through
    // both devices.
    fire.m_GamepadAxis = GamepadAxis::RightTrigger;
    map.m_Buttons = {jump, fire};
    return map;
}

class InputMapping : public ::testing::Test {
protected:
    // SetMap gets a pointer, so map is declared before input below: it is built first and
    // destroyed last, and the pointer stays valid for as long as input lives.
    InputMapping() { input.SetMap(&map); }

    void Frame(std::initializer_list<SDL_Event> events, float seconds = 0.02f)
    {
        for (const SDL_Event& e : events) input.HandleEvent(e);
        input.Advance(seconds);
    }

    InputMap map = MakeMap();
    Input input;
};

TEST_F(InputMapping, AxesTakeTheStrongestOfKeysAndStickAndAddTheMouse)
{
    struct Step {
        const char* what;
        std::vector<SDL_Event> events;
        float horizontal, vertical, mouseX, mouseY;
    };
    // Rows list only what changes. "A and D cancel" sends A alone because D is still down from the
    // row before. A stick at 5000 / 32767, about 0.15, reads zero, while -16384 reads as the raw
    // fraction, about -0.5, without rescaling. Travel within a frame is summed before scaling: (4
    // + 2) * 0.5 = 3.
    const Step steps[] = {
        {"D held", {KeyEvent(SDL_SCANCODE_D, true)}, 1.0f, 0.0f, 0.0f, 0.0f},
        {"A and D cancel", {KeyEvent(SDL_SCANCODE_A, true)}, 0.0f, 0.0f, 0.0f, 0.0f},
        {"D and Right count once", {KeyEvent(SDL_SCANCODE_A, false), KeyEvent(SDL_SCANCODE_RIGHT, true)}, 1.0f, 0.0f, 0.0f, 0.0f},
        {"keys released", {KeyEvent(SDL_SCANCODE_D, false), KeyEvent(SDL_SCANCODE_RIGHT, false)}, 0.0f, 0.0f, 0.0f, 0.0f},
        {"stick inside the dead zone", {PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 5000)}, 0.0f, 0.0f, 0.0f, 0.0f},
        {"stick past it, Y down reads negative",
         {PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTX, -16384), PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTY, 32767)},
         -16384.0f / 32767.0f, -1.0f, 0.0f, 0.0f},
        {"key beats a weaker stick", {KeyEvent(SDL_SCANCODE_D, true)}, 1.0f, -1.0f, 0.0f, 0.0f},
        {"mouse travel, y up positive", {KeyEvent(SDL_SCANCODE_D, false), MouseMotion(10, 10, 4, -6), MouseMotion(12, 10, 2, 0)},
         -16384.0f / 32767.0f, -1.0f, 3.0f, 3.0f},
        {"mouse travel lasts one frame", {}, -16384.0f / 32767.0f, -1.0f, 0.0f, 0.0f},
        {"right stick as a rate adds to the mouse", {PadAxisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 32767), MouseMotion(0, 0, 2, 0)},
         -16384.0f / 32767.0f, -1.0f, 1.0f + 100.0f * 0.02f, 0.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const SDL_Event& e : s.events) input.HandleEvent(e);
        input.Advance(0.02f);
        EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), s.horizontal);
        EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), s.vertical);
        EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse X"), s.mouseX);
        EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse Y"), s.mouseY);
    }
    // A name that is in no map reads as zero.
    EXPECT_EQ(input.GetAxisRaw("No such axis"), 0.0f);
}

TEST_F(InputMapping, ButtonsHeldPressedAndReleasedByFrame)
{
    struct Step {
        const char* what;
        std::vector<SDL_Event> events;
        bool held, down, up;
    };
    // Jump has two sources, Space and pad A. Down marks the first of them to be pressed and up the
    // last to be let go, so changing over from one to the other gives no edge. A tap that starts
    // and ends between two frames still reports both edges, though the button is never seen as
    // held.
    const Step steps[] = {
        {"press", {KeyEvent(SDL_SCANCODE_SPACE, true)}, true, true, false},
        {"hold (auto-repeat ignored)", {KeyEvent(SDL_SCANCODE_SPACE, true, true)}, true, false, false},
        {"second source while held", {PadButtonEvent(SDL_CONTROLLER_BUTTON_A, true)}, true, false, false},
        {"one source let go", {KeyEvent(SDL_SCANCODE_SPACE, false)}, true, false, false},
        {"release", {PadButtonEvent(SDL_CONTROLLER_BUTTON_A, false)}, false, false, true},
        {"idle", {}, false, false, false},
        {"tap inside one frame", {KeyEvent(SDL_SCANCODE_SPACE, true), KeyEvent(SDL_SCANCODE_SPACE, false)}, false, true, true},
        {"idle again", {}, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const SDL_Event& e : s.events) input.HandleEvent(e);
        input.Advance(0.02f);
        EXPECT_EQ(input.GetButton("Jump"), s.held);
        EXPECT_EQ(input.GetButtonDown("Jump"), s.down);
        EXPECT_EQ(input.GetButtonUp("Jump"), s.up);
    }
}

TEST_F(InputMapping, TriggersMouseButtonsAndTheUiClaim)
{
    // The trigger is an analog axis read as a button: 20000 / 32767, about 0.61, counts as pressed
    // and 1000 / 32767, about 0.03, as released.
    Frame({PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000)});
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    Frame({PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1000)});
    EXPECT_TRUE(input.GetButtonUp("Fire1"));

    // A click the UI takes never fires, and its release is not a release either.
    input.SetPointerClaimFilter([](Vec2 p) { return p.y < 100.0f; });
    Frame({MouseButtonEvent(SDL_BUTTON_LEFT, true, 50, 50)});
    EXPECT_FALSE(input.GetButton("Fire1"));
    // The release lands at y = 300, outside the claimed strip, so it must be ignored because its
    // press was claimed and not because of where it happens.
    Frame({MouseButtonEvent(SDL_BUTTON_LEFT, false, 50, 300)});
    EXPECT_FALSE(input.GetButtonUp("Fire1"));
    // This press stays down on purpose, to give the focus loss below a held button to let go.
    Frame({MouseButtonEvent(SDL_BUTTON_LEFT, true, 50, 300)});
    EXPECT_TRUE(input.GetButtonDown("Fire1"));

    // Losing focus lets go of everything.
    Frame({KeyEvent(SDL_SCANCODE_D, true), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    // D went down in the same frame, ahead of the focus event, so input from before the loss is
    // dropped even if no frame has reported it yet.
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
}

TEST(InputMapAsset, ShippedLayoutsLoadAndEveryKeyIsKnown)
{
    RegisterEngineTypes(TypeRegistry::Get());
    AssetStore store(FIVEFOLD_ASSETS_DIR);
    // Capturing must begin before LoadLayouts, since the test judges the layouts by the messages
    // that loading logs.
    Log::ScopedCapture log;
    Input input;
    input.LoadLayouts(store);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;

    // Game code asks for these names on either device, so both layouts must define them.
    for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"}) {
        EXPECT_GE(input.Platform().FindAxis(axis), 0) << axis;
        EXPECT_GE(input.Touch().FindAxis(axis), 0) << axis;
    }
    for (const char* button : {"Fire1", "Jump", "Crouch", "Reload"}) {
        EXPECT_GE(input.Platform().FindButton(button), 0) << button;
        EXPECT_GE(input.Touch().FindButton(button), 0) << button;
    }
}

TEST(InputMapAsset, UnknownKeyNamesAreReportedAndSkipped)
{
    InputMap map;
    InputButton b;
    b.m_Name = "Jump";
    b.m_Keys = {"Space", "NoSuchKey"};
    map.m_Buttons = {b};
    Log::ScopedCapture log;
    Input input;
    input.SetMap(&map);
    // The message names both the key and the button, and comes once. The valid key beside the
    // unknown one must still work, as the press below shows.
    EXPECT_EQ(log.Count("unknown key \"NoSuchKey\" in \"Jump\""), 1u);
    input.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE, true));
    input.Advance(0.02f);
    EXPECT_TRUE(input.GetButtonDown("Jump"));
}

} // namespace
} // namespace Engine
