// PlayerInput and TouchControlsInput over the engine's input: platform names, touch names with
// the platform standing in while a touch control is idle, and silence while disabled.
#include "support/InputEvents.h"
#include "src/character/input/PlayerInput.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/TouchLayout.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Engine;
using Controller::Character::PlayerInput;
using Controller::Character::TouchControlsInput;

namespace {

// Two input components on one object read the same Input, one through key bindings alone and one
// through touch controls backed by those keys. The fixture binds Horizontal and Jump both to keys
// and to a touch layout. Each test first hands over SDL events, then steps the world, then queries
// the components, because the readings are taken per world step.
class PlayerInputs : public ::testing::Test {
protected:
    PlayerInputs()
    {
        InputAxis horizontal;
        horizontal.m_Name = "Horizontal";
        horizontal.m_PositiveKeys = {"D"};
        horizontal.m_NegativeKeys = {"A"};
        map.m_Axes.push_back(horizontal);
        InputButton jump;
        jump.m_Name = "Jump";
        jump.m_Keys = {"Space"};
        map.m_Buttons.push_back(jump);
        input.SetMap(&map);

        // The joystick takes the left half of the screen and the jump button the bottom right
        // corner, x 0.9 to 1.0 and y 0.8 to 1.0, so a finger at (0.95, 0.9) lands in the button's
        // middle.
        layout.m_Joystick.m_Area = {0, 0, 0.5f, 1};
        TouchButton touchJump;
        touchJump.m_Name = "Jump";
        touchJump.m_Rect = {0.9f, 0.8f, 0.1f, 0.2f};
        layout.m_Buttons.push_back(touchJump);
        input.SetTouchLayout(&layout);
        input.SetScreenSize(1000, 500);
        world.AddSystem(input);

        SceneObject& o = world.CreateObject("Player");
        platform = &o.AddComponent<PlayerInput>();
        touch = &o.AddComponent<TouchControlsInput>();
    }
    // The world is declared before the input and so outlives it; removing the system first keeps
    // the world from holding a destroyed one.
    ~PlayerInputs() override { world.RemoveSystem(input); }

    void Key(SDL_Scancode code, bool down) { TestSupport::SendKey(input, code, down); }
    // SDL gives finger positions as fractions of the window from 0 to 1. The id ties the down,
    // motion and up events of one finger together, so two fingers need different ids.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        input.HandleEvent(e);
    }

    World world;
    Input input;
    InputMap map;
    TouchLayout layout;
    PlayerInput* platform = nullptr;
    TouchControlsInput* touch = nullptr;
};

} // namespace

TEST_F(PlayerInputs, PlatformAndTouchReadTheSameNames)
{
    Key(SDL_SCANCODE_A, true);
    world.Step(0.02f);
    EXPECT_EQ(platform->GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_EQ(touch->GetAxisRaw("Horizontal"), -1.0f) << "the keyboard stands in for an idle stick";

    // A finger pushes the stick to the right: the touch reading wins, the platform is unchanged.
    Finger(SDL_FINGERDOWN, 3, 0.2f, 0.5f);
    // The finger moves 0.1 of the width, 100 pixels on the 1000 pixel screen. The A key is still
    // held, so a positive touch value shows that the stick replaces the keyboard reading.
    Finger(SDL_FINGERMOTION, 3, 0.3f, 0.5f);
    world.Step(0.02f);
    EXPECT_GT(touch->GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_EQ(platform->GetAxisRaw("Horizontal"), -1.0f);

    // Buttons: either source presses, edges included.
    Finger(SDL_FINGERDOWN, 4, 0.95f, 0.9f);
    world.Step(0.02f);
    EXPECT_TRUE(touch->GetButtonDown("Jump"));
    EXPECT_TRUE(touch->GetButton("Jump"));
    EXPECT_FALSE(platform->GetButton("Jump"));
    // The finger lifts and Space goes down before the same step. The touch component therefore
    // reports a release edge and a held button at once, each query being answered by either
    // source.
    Finger(SDL_FINGERUP, 4, 0.95f, 0.9f);
    Key(SDL_SCANCODE_SPACE, true);
    world.Step(0.02f);
    EXPECT_TRUE(touch->GetButtonUp("Jump"));
    EXPECT_TRUE(touch->GetButton("Jump")) << "the keyboard holds it now";
    EXPECT_TRUE(platform->GetButtonDown("Jump"));
}

TEST_F(PlayerInputs, DisabledInputAnswersNothing)
{
    Key(SDL_SCANCODE_D, true);
    Key(SDL_SCANCODE_SPACE, true);
    world.Step(0.02f);
    // The cast gives both list entries the same type, which the braced list needs.
    for (PlayerInput* in : {platform, static_cast<PlayerInput*>(touch)}) {
        // This proves that the key is being read, so the zero that follows can only come from
        // disabling the component.
        ASSERT_EQ(in->GetAxisRaw("Horizontal"), 1.0f);
        in->SetEnabled(false);
        EXPECT_EQ(in->GetAxisRaw("Horizontal"), 0.0f);
        EXPECT_FALSE(in->GetButton("Jump"));
        // No step has passed since Space was pressed, so the press edge is still current and only
        // the disabled state hides it.
        EXPECT_FALSE(in->GetButtonDown("Jump"));
        EXPECT_EQ(in->GetAxisRaw("Unknown"), 0.0f);
        in->SetEnabled(true);
    }
}
