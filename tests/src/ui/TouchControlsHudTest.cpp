// The drawn touch controls of the shipped template over the shipped layout: hidden until touch
// input is in use, a face per layout button, and a stick that rests at its spot until a thumb
// lands, then sits where it landed with the knob under the thumb.
#include "UiTestSupport.h"

#include "src/ui/UITouchControls.h"

#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"

#include "engine/input/InputTestEvents.h"

namespace {

using Engine::Vec2;

class TouchControlsHudTest : public UiTest::UiFixture {
protected:
    TouchControlsHudTest() : shipped(FIVEFOLD_ASSETS_DIR)
    {
        Engine::Screen::Set(1600, 720);   // 20:9
        world.AddSystem(input);
        world.AddSystem(ui);
        input.LoadLayouts(shipped);
        input.HandleEvent(Engine::Testing::WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1600, 720));
        Engine::RectTransform& canvas = Engine::UiObjects::Create(world, "Canvas");
        canvas.GetSceneObject().AddComponent<Engine::Canvas>().m_ReferenceResolution = {1280.0f, 600.0f};
        controls = world.Instantiate(shipped.LoadTemplate("UI/TouchControls")->GetRoot(), &canvas).GetComponent<UI::UITouchControls>();
    }
    ~TouchControlsHudTest() override
    {
        world.RemoveSystem(ui);
        world.RemoveSystem(input);
        Engine::Screen::Set(Engine::Screen::DefaultWidth, Engine::Screen::DefaultHeight);
    }

    // The anchor point of a drawn circle, as a fraction of the screen from the top-left corner.
    Vec2 Spot(const char* name) const
    {
        const auto* rect = static_cast<const Engine::RectTransform*>(controls->GetTransform().Find(std::string("Touch Controls/") + name));
        return rect ? Vec2{rect->m_AnchorMin.x, 1.0f - rect->m_AnchorMin.y} : Vec2{-1.0f};
    }

    Engine::AssetStore shipped;
    Engine::UiSystem ui;
    Engine::Input input;
    UI::UITouchControls* controls = nullptr;
};

TEST_F(TouchControlsHudTest, ShownOnceAFingerTouchesWithAFacePerButtonAndAStickUnderTheThumb)
{
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->ButtonCount(), input.GetTouchControls().Layout().m_Buttons.size());
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(controls->IsShown());   // a desktop player sees none of it

    const Vec2 thumb{0.25f, 0.6f};
    input.HandleEvent(Engine::Testing::FingerEvent(SDL_FINGERDOWN, 7, thumb.x, thumb.y));
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(controls->IsShown());
    EXPECT_NEAR(Spot("Stick Base").x, thumb.x, 1e-4f);
    EXPECT_NEAR(Spot("Stick Base").y, thumb.y, 1e-4f);

    // Far beyond the radius: the base stays, the knob stops at the rim towards the thumb.
    input.HandleEvent(Engine::Testing::FingerEvent(SDL_FINGERMOTION, 7, 0.45f, 0.6f));
    world.Step(1.0f / 60.0f);
    const float radius = input.GetTouchControls().Layout().m_Joystick.m_Radius * 720.0f / 1600.0f;
    EXPECT_NEAR(Spot("Stick Base").x, thumb.x, 1e-4f);
    EXPECT_NEAR(Spot("Stick Knob").x, thumb.x + radius, 1e-4f);
    EXPECT_NEAR(Spot("Stick Knob").y, thumb.y, 1e-4f);

    input.HandleEvent(Engine::Testing::FingerEvent(SDL_FINGERUP, 7, 0.45f, 0.6f));
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(controls->IsShown());   // still in use: the controls stay
    EXPECT_NEAR(Spot("Stick Base").x, controls->m_StickRest.x, 1e-4f);
    EXPECT_NEAR(Spot("Stick Knob").y, controls->m_StickRest.y, 1e-4f);
}

TEST_F(TouchControlsHudTest, ForcedTouchShowsTheControlsWithoutAFinger)
{
    input.ForceTouchInUse(true);
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(controls->IsShown());
}

} // namespace
