#pragma once
// A world with one canvas at the reference resolution (1 canvas unit = 1 pixel), and helpers to
// add elements and to send pointer events.
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

namespace UiTest {

class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::Screen::Set(1280, 600);
        world.AddSystem(ui);
        root = &Engine::UiObjects::Create(world, "Canvas");
        canvas = &root->GetSceneObject().AddComponent<Engine::Canvas>();
        canvas->m_ReferenceResolution = {1280.0f, 600.0f};
    }
    void TearDown() override { Engine::Screen::Set(Engine::Screen::DefaultWidth, Engine::Screen::DefaultHeight); }

    Engine::RectTransform& Element(const char* name, Engine::Transform* parent, Engine::Vec2 anchorMin,
                                   Engine::Vec2 anchorMax, Engine::Vec2 position, Engine::Vec2 size,
                                   Engine::Vec2 pivot = {0.5f, 0.5f})
    {
        Engine::RectTransform& rt = Engine::UiObjects::Create(world, name, parent ? parent : root);
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetPivot(pivot);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return rt;
    }
    // A fixed-size element centred at `centre` (pixels) on the canvas.
    Engine::RectTransform& Box(const char* name, Engine::Vec2 centre, Engine::Vec2 size, Engine::Transform* parent = nullptr)
    {
        return Element(name, parent, {0, 0}, {0, 0}, centre, size);
    }

    bool Send(Engine::PointerPhase phase, Engine::Vec2 at, int pointer = Engine::PointerEvent::MouseId)
    {
        Engine::PointerEvent e;
        e.phase = phase;
        e.pointerId = pointer;
        e.position = at;
        return ui.HandlePointer(e);
    }
    void Tap(Engine::Vec2 at)
    {
        Send(Engine::PointerPhase::Down, at);
        Send(Engine::PointerPhase::Up, at);
    }
    void Frame() { world.Step(1.0f / 60.0f); }

    Engine::UiSystem ui;   // outlives the world
    Engine::World world;
    Engine::RectTransform* root = nullptr;
    Engine::Canvas* canvas = nullptr;
};

// Screen rectangle of an element (its world corners' bounds).
inline Engine::Rect ScreenRect(const Engine::RectTransform& rt)
{
    Engine::Vec3 c[4];
    rt.GetWorldCorners(c);
    return Engine::Rect::FromMinMax(Engine::Vec2(c[0]), Engine::Vec2(c[2]));
}

} // namespace UiTest
