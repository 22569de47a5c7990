#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Drags start once a press has travelled this far (pixels at a point scale of 1).
constexpr float DragThreshold = 10.0f;

std::uint64_t CurrentFrame()
{
    const World* world = World::TryCurrent();
    return world ? world->GetTime().frameCount : 0;
}

PointerHandler* AsHandler(Handle handle)
{
    auto* component = dynamic_cast<Component*>(HandleTable::Resolve(handle));
    if (!component || !component->IsActiveAndEnabled()) {
        return nullptr;
    }
    return dynamic_cast<PointerHandler*>(component);
}

Handle HandleOf(PointerHandler* handler)
{
    auto* component = dynamic_cast<Component*>(handler);
    return component ? component->GetHandle() : Handle{};
}

enum class Want { Press, Drag, Scroll, Hover, Any };

bool Wants(const PointerHandler& h, Want want)
{
    switch (want) {
    case Want::Press: return h.HandlesPress();
    case Want::Drag: return h.HandlesDrag();
    case Want::Scroll: return h.HandlesScroll();
    case Want::Hover: return h.HandlesHover();
    case Want::Any: return h.HandlesPress() || h.HandlesDrag() || h.HandlesScroll();
    }
    return false;
}

// The nearest active handler of a kind, from `object` up to (and including) the canvas root.
PointerHandler* FindHandler(const SceneObject* object, const SceneObject& root, Want want)
{
    for (const SceneObject* o = object; o;) {
        for (int i = 0; i < o->GetComponentCount(); ++i) {
            Component& c = o->GetComponentAt(i);
            if (!c.IsActiveAndEnabled()) {
                continue;
            }
            if (auto* h = dynamic_cast<PointerHandler*>(&c); h && Wants(*h, want)) {
                return h;
            }
        }
        if (o == &root) {
            break;
        }
        const Transform* parent = o->GetTransform().GetParent();
        o = parent ? &parent->GetSceneObject() : nullptr;
    }
    return nullptr;
}

bool IsUnder(const PointerHandler* handler, const SceneObject* object, const SceneObject& root)
{
    const auto* component = dynamic_cast<const Component*>(handler);
    if (!component) {
        return false;
    }
    for (const SceneObject* o = object; o;) {
        if (o == &component->GetSceneObject()) {
            return true;
        }
        if (o == &root) {
            break;
        }
        const Transform* parent = o->GetTransform().GetParent();
        o = parent ? &parent->GetSceneObject() : nullptr;
    }
    return false;
}

Rect ScreenBounds(const RectTransform& rt)
{
    Vec3 corners[4];
    rt.GetWorldCorners(corners);
    Vec2 min(corners[0]);
    Vec2 max(corners[0]);
    for (const Vec3& c : corners) {
        min = glm::min(min, Vec2(c));
        max = glm::max(max, Vec2(c));
    }
    return Rect::FromMinMax(min, max);
}

Rect Intersect(const Rect& a, const Rect& b)
{
    const Vec2 min = glm::max(a.Min(), b.Min());
    const Vec2 max = glm::max(glm::min(a.Max(), b.Max()), min);
    return Rect::FromMinMax(min, max);
}

struct DrawWalker {
    DrawList2D& list;

    void Walk(const SceneObject& o, bool clipped, const Rect& clip)
    {
        if (!o.IsActiveInHierarchy()) {
            return;
        }
        const auto* rt = dynamic_cast<const RectTransform*>(&o.GetTransform());
        bool childClipped = clipped;
        Rect childClip = clip;
        if (rt) {
            for (int i = 0; i < o.GetComponentCount(); ++i) {
                const Component& c = o.GetComponentAt(i);
                if (dynamic_cast<const RectMask*>(&c) && c.IsEnabled()) {
                    const Rect bounds = ScreenBounds(*rt);
                    childClip = clipped ? Intersect(clip, bounds) : bounds;
                    childClipped = true;
                }
            }
            if (childClipped) {
                list.SetClip(Vec4(childClip.x, childClip.y, childClip.x + childClip.width, childClip.y + childClip.height));
            } else {
                list.ClearClip();
            }
            for (int i = 0; i < o.GetComponentCount(); ++i) {
                const auto* g = dynamic_cast<const Graphic*>(&o.GetComponentAt(i));
                if (g && g->IsEnabled()) {
                    UiGeometry geometry(list, rt->GetLocalToWorld(), 1.0f);
                    g->Populate(geometry, rt->GetRect());
                }
            }
        }
        for (const Transform* child : o.GetTransform().GetChildren()) {
            Walk(child->GetSceneObject(), childClipped, childClip);
        }
    }
};

struct HitWalker {
    Vec2 point;

    // Children are drawn after (over) their parent and later siblings over earlier ones, so the
    // search goes the other way round.
    Graphic* Walk(const SceneObject& o)
    {
        if (!o.IsActiveInHierarchy()) {
            return nullptr;
        }
        const auto* rt = dynamic_cast<const RectTransform*>(&o.GetTransform());
        if (rt) {
            for (int i = 0; i < o.GetComponentCount(); ++i) {
                const Component& c = o.GetComponentAt(i);
                if (dynamic_cast<const RectMask*>(&c) && c.IsEnabled() && !rt->ContainsScreenPoint(point)) {
                    return nullptr;   // clipped away, children included
                }
            }
        }
        const auto& children = o.GetTransform().GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (Graphic* hit = Walk((*it)->GetSceneObject())) {
                return hit;
            }
        }
        if (!rt) {
            return nullptr;
        }
        for (int i = o.GetComponentCount() - 1; i >= 0; --i) {
            auto* g = dynamic_cast<Graphic*>(&o.GetComponentAt(i));
            if (g && g->IsEnabled() && g->m_RaycastTarget && rt->ContainsScreenPoint(point)) {
                return g;
            }
        }
        return nullptr;
    }
};

} // namespace

float Canvas::GetScaleFactor() const
{
    if (!m_ScaleWithScreenSize) {
        return m_ScaleFactor > 0.0f ? m_ScaleFactor : 1.0f;
    }
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    if (m_ReferenceResolution.x <= 0.0f || m_ReferenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    // Geometric blend: halfway between a 2x wider and a 2x taller screen is 1, not 1.25.
    const float logW = std::log2(w / m_ReferenceResolution.x);
    const float logH = std::log2(h / m_ReferenceResolution.y);
    const float match = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::GetSize() const
{
    const float s = GetScaleFactor();
    return Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())) / s;
}

RectTransform* Canvas::GetRectTransform() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

void Canvas::UpdateLayout()
{
    m_layoutFrame = CurrentFrame();
    RectTransform* root = GetRectTransform();
    if (!root) {
        return;
    }
    PlaceRoot();
    const Rect rect = root->GetRect();
    if (const LayoutGroup* group = root->GetSceneObject().GetComponent<LayoutGroup>(); group && group->IsEnabled()) {
        group->Arrange(*root, rect);
    }
    for (Transform* child : root->GetChildren()) {
        if (auto* rt = dynamic_cast<RectTransform*>(child)) {
            Layout::Apply(*rt, rect);
        }
    }
}

void Canvas::PlaceRoot()
{
    RectTransform* root = GetRectTransform();
    if (!root) {
        return;
    }
    root->m_canvasRoot = true;
    const float s = GetScaleFactor();
    const Vec3 position(static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.5f,
                        root->GetPosition().z);
    if (root->GetPosition() != position) {
        root->SetPosition(position);
    }
    if (root->GetLocalScale() != Vec3(s, s, 1.0f)) {
        root->SetLocalScale(Vec3(s, s, 1.0f));
    }
}

void Canvas::EnsureLaidOut()
{
    if (m_layoutFrame != CurrentFrame()) {
        UpdateLayout();
    }
}

void Canvas::BuildDrawList(DrawList2D& list)
{
    DrawWalker walker{list};
    walker.Walk(GetSceneObject(), false, Rect{});
    list.ClearClip();
}

Graphic* Canvas::Raycast(const Vec2& screen)
{
    EnsureLaidOut();
    HitWalker walker{screen};
    return walker.Walk(GetSceneObject());
}

bool Canvas::ClaimsPoint(const Vec2& screen)
{
    const Graphic* hit = Raycast(screen);
    return hit && FindHandler(&hit->GetSceneObject(), GetSceneObject(), Want::Any);
}

Canvas::PointerState* Canvas::FindPointer(int id)
{
    for (PointerState& p : m_pointers) {
        if (p.active && p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

Canvas::PointerState* Canvas::AcquirePointer(int id)
{
    if (PointerState* p = FindPointer(id)) {
        return p;
    }
    for (PointerState& p : m_pointers) {
        if (!p.active) {
            p = PointerState{};
            p.id = id;
            p.active = true;
            return &p;
        }
    }
    return nullptr;   // more fingers than slots: the extra ones are ignored
}

void Canvas::UpdateHover(const PointerEvent& event)
{
    const Graphic* hit = Raycast(event.position);
    PointerHandler* now = hit ? FindHandler(&hit->GetSceneObject(), GetSceneObject(), Want::Hover) : nullptr;
    PointerHandler* before = AsHandler(m_hover);
    if (now == before) {
        return;
    }
    m_hover = HandleOf(now);
    if (before) {
        before->OnPointerExit(event);
    }
    if (now) {
        now->OnPointerEnter(event);
    }
}

bool Canvas::HandlePointer(const PointerEvent& incoming)
{
    if (!IsActiveAndEnabled()) {
        return false;
    }
    const SceneObject& root = GetSceneObject();
    PointerEvent event = incoming;
    switch (incoming.phase) {
    case PointerPhase::Down: {
        const Graphic* hit = Raycast(event.position);
        if (!hit) {
            return false;
        }
        PointerHandler* press = FindHandler(&hit->GetSceneObject(), root, Want::Press);
        PointerHandler* drag = FindHandler(&hit->GetSceneObject(), root, Want::Drag);
        if (!press && !drag) {
            return false;
        }
        PointerState* state = AcquirePointer(event.pointerId);
        if (!state) {
            return false;
        }
        state->pressPosition = event.position;
        state->lastPosition = event.position;
        state->press = HandleOf(press);
        state->drag = HandleOf(drag);
        state->dragging = false;
        state->eligibleForClick = press != nullptr;
        event.pressPosition = event.position;
        if (press) {
            press->OnPointerDown(event);
        }
        return true;
    }
    case PointerPhase::Move: {
        if (event.pointerId == PointerEvent::MouseId) {
            UpdateHover(event);
        }
        PointerState* state = FindPointer(event.pointerId);
        if (!state) {
            return false;
        }
        event.pressPosition = state->pressPosition;
        state->lastPosition = event.position;
        PointerHandler* drag = AsHandler(state->drag);
        if (!state->dragging && drag &&
            glm::distance(event.position, state->pressPosition) >= DragThreshold * Screen::PointScale()) {
            state->dragging = true;
            drag->OnBeginDrag(event);
            // A drag takes the pointer from whatever it pressed: no click at the end.
            PointerHandler* press = AsHandler(state->press);
            if (press && press != drag) {
                press->OnPointerUp(event);
                state->press = {};
            }
            state->eligibleForClick = false;
        }
        if (state->dragging) {
            if (PointerHandler* d = AsHandler(state->drag)) {
                d->OnDrag(event);
            }
        }
        return true;
    }
    case PointerPhase::Up:
    case PointerPhase::Cancel: {
        PointerState* state = FindPointer(event.pointerId);
        if (!state) {
            if (event.pointerId == PointerEvent::MouseId) {
                UpdateHover(event);
            }
            return false;
        }
        event.pressPosition = state->pressPosition;
        const PointerState ended = *state;
        state->active = false;
        PointerHandler* press = AsHandler(ended.press);
        if (press) {
            press->OnPointerUp(event);
        }
        if (press && ended.eligibleForClick && incoming.phase == PointerPhase::Up) {
            const Graphic* hit = Raycast(event.position);
            if (hit && IsUnder(press, &hit->GetSceneObject(), root) && AsHandler(ended.press) == press) {
                press->OnPointerClick(event);
            }
        }
        if (ended.dragging) {
            if (PointerHandler* d = AsHandler(ended.drag)) {
                d->OnEndDrag(event);
            }
        }
        if (event.pointerId == PointerEvent::MouseId) {
            UpdateHover(event);
        }
        return true;
    }
    case PointerPhase::Scroll: {
        const Graphic* hit = Raycast(event.position);
        PointerHandler* scroll = hit ? FindHandler(&hit->GetSceneObject(), root, Want::Scroll) : nullptr;
        if (!scroll) {
            return false;
        }
        scroll->OnScroll(event);
        return true;
    }
    }
    return false;
}

void Canvas::CancelPointers()
{
    for (PointerState& p : m_pointers) {
        if (!p.active) {
            continue;
        }
        PointerEvent e;
        e.phase = PointerPhase::Cancel;
        e.pointerId = p.id;
        e.position = p.lastPosition;
        HandlePointer(e);
    }
    if (PointerHandler* hover = AsHandler(m_hover)) {
        PointerEvent e;
        hover->OnPointerExit(e);
    }
    m_hover = {};
}

void Canvas::OnEnable()
{
    // Placed at once, so elements are where they belong before the first layout.
    PlaceRoot();
    EnabledList<Canvas>::Add(*this);
}

void Canvas::OnDisable()
{
    EnabledList<Canvas>::Remove(*this);
    // Presses cannot finish on a canvas that is gone; widgets must not stay pressed.
    for (PointerState& p : m_pointers) {
        if (p.active) {
            if (PointerHandler* press = AsHandler(p.press)) {
                PointerEvent e;
                e.phase = PointerPhase::Cancel;
                e.pointerId = p.id;
                press->OnPointerUp(e);
            }
            p.active = false;
        }
    }
    m_hover = {};
    if (RectTransform* rt = GetRectTransform()) {
        rt->m_canvasRoot = false;
    }
}

} // namespace Engine
