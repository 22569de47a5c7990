/*
 * Draws the on-screen touch controls from the input layer's layout and touch state, without
 * handling touches itself. Build makes all the images once under a single root object. Each late
 * update then shows or hides that root depending on whether touch is in use and, while it is
 * shown, moves the stick and recolours the stick and the button faces.
 */
#include "src/ui/UITouchControls.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiObjects.h"

#include <algorithm>

namespace UI {

namespace {

// A layout rectangle [x, y, width, height] from the top-left corner, as UI anchors (y up).
void Fill(Engine::RectTransform& rect, const Engine::Vec4& area)
{
    // Layout y runs down and anchor y runs up, so the rectangle's bottom edge becomes the lower
    // anchor. [0.8, 0.6, 0.1, 0.2] gives anchors from {0.8, 0.2} to {0.9, 0.4}.
    rect.SetAnchors({area.x, 1.0f - area.y - area.w}, {area.x + area.z, 1.0f - area.y});
    rect.SetAnchoredPosition({0.0f, 0.0f});
    // With no extra size the rectangle is exactly the box between its anchors, so it scales with
    // its parent.
    rect.SetSizeDelta({0.0f, 0.0f});
}

} // namespace

void UITouchControls::OnCreate()
{
    Build();
}

Engine::Image& UITouchControls::MakeImage(const char* name, const Engine::Sprite* sprite, const Engine::Color& color)
{
    Engine::RectTransform& rect = Engine::UiObjects::Create(Engine::World::Current(), name, &m_root->GetTransform());
    rect.SetPivot({0.5f, 0.5f});
    Engine::Image& image = rect.GetSceneObject().AddComponent<Engine::Image>();
    image.SetSprite(sprite);
    image.SetColor(color);
    image.m_PreserveAspect = true;   // round faces stay round whatever the screen's shape
    image.m_RaycastTarget = false;   // the input layer, not the UI, takes these touches
    return image;
}

void UITouchControls::Build()
{
    const Engine::Input* input = Engine::Input::Current();
    // Nothing is built later in this case: m_root stays null and OnLateUpdate returns early.
    if (!input) return;
    // The button and look areas are read once, here; a layout changed afterwards does not move
    // them, while the stick's radius is read again every frame.
    const Engine::TouchLayout& layout = input->GetTouchControls().Layout();
    Engine::RectTransform& root = Engine::UiObjects::Create(Engine::World::Current(), "Touch Controls", &GetTransform());
    Fill(root, {0.0f, 0.0f, 1.0f, 1.0f});
    // Has to be set before the first MakeImage call, which puts its image under m_root without
    // testing it.
    m_root = &root.GetSceneObject();

    if (const Engine::Sprite* look = m_LookSprite.Get()) {
        const Engine::Vec4& area = layout.m_Look.m_Area;
        Engine::Image& icon = MakeImage("Look", look, m_FaceColor);
        Engine::RectTransform* rect = icon.GetRectTransform();
        // For an area of [0.5, 0, 0.5, 1] and a size of 0.1, the box starts at x = 0.5 + 0.25 -
        // 0.05 = 0.7 and y = 0.5 - 0.05 = 0.45.
        const float size = m_LookIconSize;
        // A square of `size` screen heights in the middle of the area (kept square by the aspect).
        Fill(*rect, {area.x + area.z * 0.5f - size * 0.5f, area.y + area.w * 0.5f - size * 0.5f, size, size});
    }
    for (const Engine::TouchButton& button : layout.m_Buttons) {
        Engine::Image& face = MakeImage(button.m_Name.c_str(), m_ButtonSprite.Get(), m_FaceColor);
        Fill(*face.GetRectTransform(), button.m_Rect);
        // Icons are matched by exact button name and the first match wins; a button without one
        // keeps a plain face.
        const auto icon = std::find_if(m_Icons.begin(), m_Icons.end(), [&](const TouchButtonIcon& i) { return i.m_Button == button.m_Name; });
        if (icon != m_Icons.end() && icon->m_Icon.Get()) {
            // A child of the face, so it follows the face's rectangle. It is not added to m_faces,
            // so holding the button recolours the face and not the glyph.
            Engine::RectTransform& glyph = Engine::UiObjects::Create(Engine::World::Current(), "Icon", face.GetRectTransform());
            // The glyph sits inside the face with a margin.
            glyph.SetAnchors({0.2f, 0.2f}, {0.8f, 0.8f});
            glyph.SetAnchoredPosition({0.0f, 0.0f});
            glyph.SetSizeDelta({0.0f, 0.0f});
            Engine::Image& image = glyph.GetSceneObject().AddComponent<Engine::Image>();
            image.SetSprite(icon->m_Icon.Get());
            image.SetColor(m_IconColor);
            image.m_PreserveAspect = true;
            image.m_RaycastTarget = false;
        }
        // The two lists are filled in step because OnLateUpdate pairs them by index:
        // m_faceNames[i] names the button behind m_faces[i].
        m_faces.emplace_back(&face);
        m_faceNames.push_back(button.m_Name);
    }
    m_stickBase = &MakeImage("Stick Base", m_StickBaseSprite.Get(), m_StickColor);
    m_stickKnob = &MakeImage("Stick Knob", m_StickKnobSprite.Get(), m_StickColor);
    m_root->SetActive(input->IsTouchInUse());
}

bool UITouchControls::IsShown() const
{
    const Engine::SceneObject* root = m_root.Get();
    // Asks about the whole hierarchy, so the controls also count as hidden while a parent is
    // inactive. OnLateUpdate compares the root's own switch instead, the one it sets.
    return root && root->IsActiveInHierarchy();
}

void UITouchControls::PlaceCircle(Engine::Image& image, Engine::Vec2 centerFraction, float diameterHeights)
{
    // Anchored at a point, sized in canvas units: a diameter of `diameterHeights` screen heights.
    const Engine::Vec2 anchor{centerFraction.x, 1.0f - centerFraction.y};
    Engine::RectTransform* rect = image.GetRectTransform();
    rect->SetAnchors(anchor, anchor);
    rect->SetAnchoredPosition({0.0f, 0.0f});
    const auto* root = static_cast<const Engine::RectTransform*>(&m_root->GetTransform());   // made by Build
    const float height = root->GetSize().y;
    // Both sides come from the root's height, which keeps the circle's box square on a wide
    // screen: 0.3 on a root 1000 units high gives 300 by 300.
    rect->SetSizeDelta({diameterHeights * height, diameterHeights * height});
}

void UITouchControls::OnLateUpdate()
{
    const Engine::Input* input = Engine::Input::Current();
    Engine::SceneObject* root = m_root.Get();
    if (!input || !root) return;
    const bool shown = input->IsTouchInUse();
    if (root->IsActiveSelf() != shown) root->SetActive(shown);
    // Nothing needs updating while hidden: on the frame the root is shown again, the code below
    // runs in the same pass and refreshes it.
    if (!shown) return;

    const Engine::TouchControls& controls = input->GetTouchControls();
    const Engine::Vec2 screen = controls.GetScreenSize();
    const Engine::TouchControls::StickView stick = controls.GetStickView();
    const float diameter = 2.0f * controls.Layout().m_Joystick.m_Radius;
    const float alpha = stick.active ? 1.0f : m_RestAlpha;
    // Dividing by the screen size turns the live position into a fraction, 300 of 1200 becoming
    // 0.25. m_StickRest is used as a fraction already, and at rest the base and the knob share it.
    const Engine::Vec2 center = stick.active ? stick.center / screen : m_StickRest;
    const Engine::Vec2 knob = stick.active ? stick.knob / screen : m_StickRest;
    Engine::Color color = m_StickColor;
    // Scales the authored alpha instead of replacing it: 0.8 with a rest alpha of 0.5 gives 0.4.
    // It works on a copy, so the fading does not build up from frame to frame.
    color.a *= alpha;
    if (Engine::Image* base = m_stickBase.Get()) {
        PlaceCircle(*base, center, diameter);
        base->SetColor(color);
    }
    if (Engine::Image* knobImage = m_stickKnob.Get()) {
        PlaceCircle(*knobImage, knob, diameter * m_KnobScale);
        knobImage->SetColor(color);
    }
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (Engine::Image* face = m_faces[i].Get()) {
            // Written every frame for held and released buttons alike, so a face returns to its
            // normal colour without a release event.
            face->SetColor(input->Touch().GetButton(m_faceNames[i]) ? m_HeldFaceColor : m_FaceColor);
        }
    }
}

} // namespace UI
