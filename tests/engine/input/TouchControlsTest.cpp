#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/TouchControls.h"
#include "engine/input/TouchLayout.h"

#include "engine/input/InputTestEvents.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

using namespace Engine::Testing;

TEST(TouchJoystick, DeadZoneAndClamping)
{
    struct Case {
        Vec2 offset;        // pixels, y down
        Vec2 expected;      // y up
    };
    const float radius = 100.0f;
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{14, 0}, {0, 0}},              // inside the 0.15 dead zone
        {{10, -10}, {0, 0}},            // length 14.1: still inside
        {{16, 0}, {0.16f, 0}},          // just outside: the raw fraction, not rescaled
        {{0, -50}, {0, 0.5f}},          // up on the screen reads positive
        {{60, 80}, {0.6f, -0.8f}},      // exactly on the rim
        {{300, 400}, {0.6f, -0.8f}},    // beyond: clamped to length 1, direction kept
        {{-1000, 0}, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        const Vec2 v = TouchControls::StickValue(c.offset, radius, 0.15f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    }
    EXPECT_EQ(TouchControls::StickValue({50, 0}, 0.0f, 0.15f), Vec2(0.0f));
}

class TouchInput : public ::testing::Test {
protected:
    TouchInput()
    {
        TouchButton jump;
        jump.m_Name = "Jump";
        jump.m_Rect = Vec4{0.9f, 0.8f, 0.1f, 0.2f};
        TouchButton fireRight, fireLeft;
        fireRight.m_Name = fireLeft.m_Name = "Fire1";
        fireRight.m_Rect = Vec4{0.8f, 0.5f, 0.1f, 0.2f};
        fireLeft.m_Rect = Vec4{0.0f, 0.0f, 0.1f, 0.2f};
        layout.m_Buttons = {jump, fireRight, fireLeft};
        layout.m_Joystick.m_Radius = 0.1f;         // 100 px on a 1000 px high screen
        layout.m_Look.m_Sensitivity = 200.0f;      // degrees per screen height
        input.SetTouchLayout(&layout);
        input.HandleEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 2000, 1000));
    }

    // Touch positions in pixels of the 2000 x 1000 screen.
    void Touch(Uint32 type, std::int64_t finger, float x, float y)
    {
        input.HandleEvent(FingerEvent(type, finger, x / 2000.0f, y / 1000.0f));
    }
    const InputFrame& T() const { return input.Touch(); }

    TouchLayout layout;
    Input input;
};

TEST_F(TouchInput, StickLookAndButtonsAtOnce)
{
    Touch(SDL_FINGERDOWN, 1, 400, 600);     // left half: the stick appears here
    Touch(SDL_FINGERDOWN, 2, 1400, 500);    // right half: look
    Touch(SDL_FINGERDOWN, 3, 1900, 900);    // Jump
    input.Advance(0.02f);
    EXPECT_EQ(T().GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_TRUE(T().GetButtonDown("Jump"));
    EXPECT_EQ(input.GetTouchControls().PointerCount(), 3u);

    Touch(SDL_FINGERMOTION, 1, 450, 520);   // (+50, -80) px of a 100 px radius
    Touch(SDL_FINGERMOTION, 2, 1450, 480);
    Touch(SDL_FINGERMOTION, 2, 1500, 450);  // (+100, -50) px this frame
    input.Advance(0.02f);
    EXPECT_NEAR(T().GetAxisRaw("Horizontal"), 0.5f, 1e-5f);
    EXPECT_NEAR(T().GetAxisRaw("Vertical"), 0.8f, 1e-5f);
    EXPECT_NEAR(T().GetAxisRaw("Mouse X"), 20.0f, 1e-4f);
    EXPECT_NEAR(T().GetAxisRaw("Mouse Y"), 10.0f, 1e-4f);
    EXPECT_TRUE(T().GetButton("Jump"));
    EXPECT_FALSE(T().GetButtonDown("Jump"));

    // The look travel is per frame; the stick keeps its reading; the platform frame saw nothing.
    input.Advance(0.02f);
    EXPECT_EQ(T().GetAxisRaw("Mouse X"), 0.0f);
    EXPECT_NEAR(T().GetAxisRaw("Vertical"), 0.8f, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);

    // A button stays held while its finger wanders off it; lifting releases.
    Touch(SDL_FINGERMOTION, 3, 1000, 100);
    input.Advance(0.02f);
    EXPECT_TRUE(T().GetButton("Jump"));
    Touch(SDL_FINGERUP, 3, 1000, 100);
    Touch(SDL_FINGERUP, 1, 450, 520);
    input.Advance(0.02f);
    EXPECT_TRUE(T().GetButtonUp("Jump"));
    EXPECT_EQ(T().GetAxisRaw("Vertical"), 0.0f);
    EXPECT_FALSE(input.GetTouchControls().GetStickView().active);
}

TEST_F(TouchInput, SecondFingersClaimsAndSharedNames)
{
    Touch(SDL_FINGERDOWN, 1, 400, 600);
    Touch(SDL_FINGERDOWN, 2, 600, 600);     // the stick is taken: this finger is ignored
    Touch(SDL_FINGERMOTION, 2, 900, 600);
    input.Advance(0.02f);
    EXPECT_EQ(T().GetAxisRaw("Horizontal"), 0.0f);

    // Two buttons named Fire1: either holds it, the name is released when both lift.
    Touch(SDL_FINGERDOWN, 3, 1700, 600);
    Touch(SDL_FINGERDOWN, 4, 100, 100);
    input.Advance(0.02f);
    EXPECT_TRUE(T().GetButtonDown("Fire1"));
    Touch(SDL_FINGERUP, 3, 1700, 600);
    input.Advance(0.02f);
    EXPECT_TRUE(T().GetButton("Fire1"));
    EXPECT_FALSE(T().GetButtonUp("Fire1"));
    Touch(SDL_FINGERUP, 4, 100, 100);
    input.Advance(0.02f);
    EXPECT_TRUE(T().GetButtonUp("Fire1"));

    // The UI claims a touch before the controls see it.
    input.SetPointerClaimFilter([](Vec2 p) { return p.x > 1800.0f; });
    Touch(SDL_FINGERDOWN, 5, 1900, 900);    // on Jump, but claimed
    input.Advance(0.02f);
    EXPECT_FALSE(T().GetButton("Jump"));
}

TEST_F(TouchInput, MouseStandsInForOneFinger)
{
    input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, 400, 600));
    input.HandleEvent(MouseMotion(400, 700, 0, 100));
    input.Advance(0.02f);
    EXPECT_NEAR(T().GetAxisRaw("Vertical"), -1.0f, 1e-5f);
    input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, 400, 700));
    input.Advance(0.02f);
    EXPECT_EQ(T().GetAxisRaw("Vertical"), 0.0f);

    input.SetMouseAsTouch(false);
    input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, 1950, 900));
    input.Advance(0.02f);
    EXPECT_FALSE(T().GetButton("Jump"));
}

// A mouse acting as a finger on the look area turns the view through the touch controls only;
// the same travel with the button up is mouse look. The player's tuning scales each device and
// inversion flips the vertical look of both.
TEST_F(TouchInput, AMouseFingerDoesNotAlsoLookAndTheLookTuningScalesEachDevice)
{
    InputMap map;
    InputAxis lookX, lookY;
    lookX.m_Name = "Mouse X";
    lookX.m_MouseAxis = MouseAxis::X;
    lookY.m_Name = "Mouse Y";
    lookY.m_MouseAxis = MouseAxis::Y;
    lookX.m_MouseSensitivity = lookY.m_MouseSensitivity = 1.0f;
    map.m_Axes = {lookX, lookY};
    input.SetMap(&map);

    struct Case {
        LookTuning tuning;
        float mouseX, mouseY;   // 100 px right and 50 px down, button up
        float touchX, touchY;   // the same drag as a finger: 200 degrees per 1000 px
    };
    const Case cases[] = {
        {{}, 100.0f, -50.0f, 20.0f, -10.0f},
        {{2.0f, 1.0f, 0.5f, false}, 200.0f, -100.0f, 10.0f, -5.0f},
        {{1.0f, 1.0f, 1.0f, true}, 100.0f, 50.0f, 20.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tuning.mouse << " " << c.tuning.touch << " " << c.tuning.invertY);
        input.SetLookTuning(c.tuning);
        input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, 1500, 500));
        input.HandleEvent(MouseMotion(1600, 550, 100, 50));
        input.Advance(0.02f);
        EXPECT_EQ(input.GetAxisRaw("Mouse X"), 0.0f);
        EXPECT_EQ(input.GetAxisRaw("Mouse Y"), 0.0f);
        EXPECT_NEAR(T().GetAxisRaw("Mouse X"), c.touchX, 1e-4f);
        EXPECT_NEAR(T().GetAxisRaw("Mouse Y"), c.touchY, 1e-4f);
        input.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, 1600, 550));
        input.HandleEvent(MouseMotion(1700, 600, 100, 50));
        input.Advance(0.02f);
        EXPECT_NEAR(input.GetAxisRaw("Mouse X"), c.mouseX, 1e-4f);
        EXPECT_NEAR(input.GetAxisRaw("Mouse Y"), c.mouseY, 1e-4f);
        EXPECT_EQ(T().GetAxisRaw("Mouse X"), 0.0f);
    }

    // Once touch is in use (a finger was seen, or --touch), a hovering mouse-finger looks no more.
    input.ForceTouchInUse(true);
    input.HandleEvent(MouseMotion(1800, 650, 100, 50));
    input.Advance(0.02f);
    EXPECT_EQ(input.GetAxisRaw("Mouse X"), 0.0f);
    input.SetMouseAsTouch(false);   // captured: a mouse again
    input.HandleEvent(MouseMotion(1900, 700, 100, 50));
    input.Advance(0.02f);
    EXPECT_NEAR(input.GetAxisRaw("Mouse X"), 100.0f, 1e-4f);
}

} // namespace
} // namespace Engine
