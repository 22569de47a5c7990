/*
 * Scales a tree of UI elements to the screen, lays it out, draws it and routes pointer events into
 * it. The scale factor places the root, and layout reruns only when marked dirty or when the
 * screen or scale changes. Drawing visits parents before children, while hit testing searches the
 * other way, so the element drawn last is hit first. A press claims a pointer slot that lasts
 * until its Up or Cancel. Slots and hover hold handles, resolved again for later events because
 * callbacks may disable or destroy components. Drawing does not lay out, so UpdateLayout has to
 * run before BuildDrawList.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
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

// Gives null both for a component that is gone and for one that is inactive or disabled, so
// callers treat the two alike and skip the callback.
PointerHandler* AsHandler(Handle handle)
{
    auto* component = dynamic_cast<Component*>(HandleTable::Resolve(handle));
    if (!component || !component->IsActiveAndEnabled()) {
        return nullptr;
    }
    return dynamic_cast<PointerHandler*>(component);
}

// A null handler passes through the cast as null and becomes an empty handle, so callers can store
// the result of a failed search directly.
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
    // Hover is left out, so an element that only reacts to hovering does not make ClaimsPoint
    // report the point as taken.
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
            // When several components of one object qualify, the first in component order wins.
            if (auto* h = dynamic_cast<PointerHandler*>(&c); h && Wants(*h, want)) {
                return h;
            }
        }
        // Tested after the object's components, so handlers on the canvas object itself count but
        // those above it are never reached.
        if (o == &root) {
            break;
        }
        const Transform* parent = o->GetTransform().GetParent();
        o = parent ? &parent->GetSceneObject() : nullptr;
    }
    return nullptr;
}

// Lets a click end on a child of the pressed element, such as the label inside a button, by
// walking up from the object that was hit.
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

Rect Intersect(const Rect& a, const Rect& b)
{
    const Vec2 min = glm::max(a.Min(), b.Min());
    // Raising max to at least min keeps disjoint rectangles from getting a negative size: 0..10
    // and 20..30 on one axis give 20..20, a width of 0.
    const Vec2 max = glm::max(glm::min(a.Max(), b.Max()), min);
    return Rect::FromMinMax(min, max);
}

// Upright box around the four transformed corners. For a rotated element it is larger than the
// element, and it serves both as the mask's clip and for culling.
Rect ScreenBounds(const Mat4& m, const Rect& r)
{
    const Vec2 corners[4] = {r.Min(), Vec2(r.x, r.y + r.height), r.Max(), Vec2(r.x + r.width, r.y)};
    Vec2 min(Math::Infinity);
    Vec2 max(-Math::Infinity);
    for (const Vec2& c : corners) {
        const Vec2 p(m[0][0] * c.x + m[1][0] * c.y + m[3][0], m[0][1] * c.x + m[1][1] * c.y + m[3][1]);
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    return Rect::FromMinMax(min, max);
}

// Touching edges count as overlapping, so culling errs towards drawing.
bool Overlaps(const Rect& a, const Rect& b)
{
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Walks the canvas in drawing order, carrying each element's parent rectangle down so no
// rectangle is worked out twice.
struct DrawWalker {
    DrawList2D& list;
    Rect screen;

    // `parentRect` and `clip` belong to the parent. An object without a RectTransform hands its
    // children an empty rectangle but keeps the clip it was given.
    void Walk(const SceneObject& o, const Rect& parentRect, bool clipped, const Rect& clip)
    {
        if (!o.IsActiveInHierarchy()) {
            return;
        }
        const auto* rt = dynamic_cast<const RectTransform*>(&o.GetTransform());
        bool childClipped = clipped;
        Rect childClip = clip;
        Rect rect{};
        if (rt) {
            rect = rt->ComputeRect(parentRect);
            const UiRoles& roles = rt->GetRoles();
            const Mat4& toScreen = rt->GetLocalToWorld();
            const bool masks = roles.mask && roles.mask->IsEnabled();
            const bool draws = roles.graphic && roles.graphic->IsEnabled();
            if (masks || draws) {
                const Rect bounds = ScreenBounds(toScreen, rect);
                if (masks) {
                    // Nested masks only ever narrow the clip. The result also applies to a graphic
                    // on the masking object itself, not just to its children.
                    childClip = clipped ? Intersect(clip, bounds) : bounds;
                    childClipped = true;
                }
                // Graphics wholly off screen or clipped away cost nothing (long scroll lists).
                if (draws && Overlaps(bounds, childClipped ? childClip : screen)) {
                    // The list keeps its clip between graphics, and an earlier sibling may have
                    // left its own, so it is set or cleared before each one.
                    if (childClipped) {
                        list.SetClip(Vec4(childClip.x, childClip.y, childClip.x + childClip.width,
                                          childClip.y + childClip.height));
                    } else {
                        list.ClearClip();
                    }
                    UiGeometry geometry(list, toScreen, 1.0f);
                    roles.graphic->Populate(geometry, rect);
                }
            }
        }
        // Runs after the parent's own graphic, which puts children on top of it.
        for (const Transform* child : o.GetTransform().GetChildren()) {
            Walk(child->GetSceneObject(), rect, childClipped, childClip);
        }
    }
};

struct HitWalker {
    Vec2 point;

    static bool Contains(const RectTransform& rt, const Rect& rect, const Vec2& screen)
    {
        // Tested in the element's own space, so a rotated or scaled element is hit by its real
        // shape rather than by its bounding box.
        return rect.Contains(rt.ScreenToLocal(screen));
    }

    // Children are drawn after (over) their parent and later siblings over earlier ones, so the
    // search goes the other way round.
    Graphic* Walk(const SceneObject& o, const Rect& parentRect)
    {
        if (!o.IsActiveInHierarchy()) {
            return nullptr;
        }
        const auto* rt = dynamic_cast<const RectTransform*>(&o.GetTransform());
        const UiRoles* roles = rt ? &rt->GetRoles() : nullptr;
        const Rect rect = rt ? rt->ComputeRect(parentRect) : Rect{};
        // Only an enabled mask cuts off the subtree. Without one, children reaching outside their
        // parent's rectangle can still be hit.
        if (roles && roles->mask && roles->mask->IsEnabled() && !Contains(*rt, rect, point)) {
            return nullptr;   // clipped away, children included
        }
        const auto& children = o.GetTransform().GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (Graphic* hit = Walk((*it)->GetSceneObject(), rect)) {
                return hit;
            }
        }
        Graphic* g = roles ? roles->graphic : nullptr;
        // `rt` needs no check of its own: a graphic is only found through the roles of a
        // RectTransform.
        if (g && g->IsEnabled() && g->m_RaycastTarget && Contains(*rt, rect, point)) {
            return g;
        }
        return nullptr;
    }
};

} // namespace

// For a 1280x600 reference on a 2560x600 screen, logW is 1 and logH is 0: a match of 0 gives 2, a
// match of 1 gives 1, and 0.5 gives 2^0.5, about 1.41.
float Canvas::GetScaleFactor() const
{
    if (!m_ScaleWithScreenSize) {
        return m_ScaleFactor > 0.0f ? m_ScaleFactor : 1.0f;
    }
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    // Without a positive reference the ratios below have no meaning, so the canvas stays unscaled.
    if (m_ReferenceResolution.x <= 0.0f || m_ReferenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    // Saves the logarithms on repeated calls. The stored key starts at -1, which no positive
    // reference size equals, so the first call computes the factor.
    const Vec4 key(w, h, m_ReferenceResolution.x, m_ReferenceResolution.y);
    if (key != m_scaleKey || m_scaleKeyMatch != m_MatchWidthOrHeight) {
        // Geometric blend: halfway between a 2x wider and a 2x taller screen is 1, not 1.25.
        const float logW = std::log2(w / m_ReferenceResolution.x);
        const float logH = std::log2(h / m_ReferenceResolution.y);
        const float match = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
        m_scale = std::exp2(logW + (logH - logW) * match);
        m_scaleKey = key;
        m_scaleKeyMatch = m_MatchWidthOrHeight;
    }
    return m_scale;
}

// A 2560x1200 screen with a 1280x600 reference has a factor of 2, so the canvas measures 1280x600
// units.
Vec2 Canvas::GetSize() const
{
    const float s = GetScaleFactor();
    return Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())) / s;
}

RectTransform* Canvas::GetRectTransform() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

void Canvas::UpdateLayout()
{
    RectTransform* root = GetRectTransform();
    if (!root) {
        return;
    }
    NoteLayoutSettingChanges();
    PlaceRoot();
    // The scale factor is part of the comparison, so changing the reference resolution or the
    // match causes a layout even when the screen keeps its size.
    const Vec3 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()), GetScaleFactor());
    if (screen != m_laidOutScreen) {
        m_laidOutScreen = screen;
        m_layoutDirty = true;
    }
    if (!m_layoutDirty) {
        return;
    }
    // Cleared first: a change made while laying out is seen next time.
    m_layoutDirty = false;
    ++m_layoutCount;
    Layout::Pass pass;
    const Rect rect = root->GetRect();
    // A layout group on the root arranges first, then Apply visits the root's direct children with
    // the same rectangle.
    if (const LayoutGroup* group = root->GetRoles().layoutGroup; group && group->IsEnabled()) {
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
    // Elements report layout changes to the canvas recorded here, so newly adopting the root also
    // forces a layout.
    if (root->m_canvas != this) {
        root->m_canvas = this;
        m_layoutDirty = true;
    }
    const float s = GetScaleFactor();
    // The root sits at the centre of the screen; its depth is left as it was set.
    const Vec3 position(static_cast<float>(Screen::Width()) * 0.5f, static_cast<float>(Screen::Height()) * 0.5f,
                        root->GetPosition().z);
    // Position and scale are written only when they differ, so a still screen leaves the transform
    // untouched every frame.
    if (root->GetPosition() != position) {
        root->SetPosition(position);
    }
    if (root->GetLocalScale() != Vec3(s, s, 1.0f)) {
        root->SetLocalScale(Vec3(s, s, 1.0f));
    }
}

void Canvas::BuildDrawList(DrawList2D& list)
{
    const RectTransform* root = GetRectTransform();
    if (!root) {
        return;
    }
    DrawWalker walker{list, Rect{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}};
    // Starts from the rectangle around the root, since the walk works out the root's own rectangle
    // from it.
    walker.Walk(GetSceneObject(), root->GetParentRect(), false, Rect{});
    // The last graphic may have left a clip behind, which must not cut whatever is appended next.
    list.ClearClip();
}

Graphic* Canvas::Raycast(const Vec2& screen)
{
    UpdateLayout();   // hit tests see the latest changes, also between frames
    const RectTransform* root = GetRectTransform();
    if (!root) {
        return nullptr;
    }
    HitWalker walker{screen};
    return walker.Walk(GetSceneObject(), root->GetParentRect());
}

// Hitting a graphic is not enough: it or an ancestor up to the canvas must handle presses, drags
// or scrolling. Otherwise the point is left for others.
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

// A second Down for a pointer already held reuses its slot as it stands; HandlePointer then
// overwrites the press state.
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
    // Stored before the callbacks, so a handler that calls back into the canvas finds the new
    // hover target.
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
    // A copy, because the press position is filled in per pointer and the caller's event is const.
    PointerEvent event = incoming;
    switch (incoming.phase) {
    case PointerPhase::Down: {
        const Graphic* hit = Raycast(event.position);
        if (!hit) {
            return false;
        }
        PointerHandler* press = FindHandler(&hit->GetSceneObject(), root, Want::Press);
        PointerHandler* drag = FindHandler(&hit->GetSceneObject(), root, Want::Drag);
        // With nobody to take the press, no slot is claimed, and later moves of this pointer
        // return false too.
        if (!press && !drag) {
            return false;
        }
        PointerState* state = AcquirePointer(event.pointerId);
        if (!state) {
            return false;
        }
        state->pressPosition = event.position;
        state->lastPosition = event.position;
        // The slot is complete before OnPointerDown runs, since that callback may come back into
        // the canvas. Press and drag may be different components: a button inside a scrolling list
        // takes the press while the list takes the drag.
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
        // Only the mouse hovers; touches never send enter or exit.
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
        // At a point scale of 2 the press must travel 20 pixels. Once dragging has begun the
        // distance is no longer tested, so moving back does not end the drag.
        if (!state->dragging && drag &&
            glm::distance(event.position, state->pressPosition) >= DragThreshold * Screen::PointScale()) {
            state->dragging = true;
            drag->OnBeginDrag(event);
            // A drag takes the pointer from whatever it pressed: no click at the end.
            PointerHandler* press = AsHandler(state->press);
            // A component that handles both keeps its press and receives OnPointerUp at the
            // release, though it no longer gets a click.
            if (press && press != drag) {
                press->OnPointerUp(event);
                state->press = {};
            }
            state->eligibleForClick = false;
        }
        if (state->dragging) {
            // Resolved again because OnBeginDrag may have disabled or destroyed the component. The
            // move that starts a drag also delivers its first OnDrag.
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
        // The slot is copied and freed before any callback, so a handler that cancels pointers or
        // starts a press cannot end this one twice.
        const PointerState ended = *state;
        state->active = false;
        PointerHandler* press = AsHandler(ended.press);
        if (press) {
            press->OnPointerUp(event);
        }
        // Cancel releases the press but never clicks, and neither does a press that turned into a
        // drag.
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
        // Checked last, because the callbacks may have moved or hidden what lies under the mouse.
        if (event.pointerId == PointerEvent::MouseId) {
            UpdateHover(event);
        }
        return true;
    }
    // Scrolling needs no held pointer: each event goes to the nearest scroll handler under its
    // position.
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
        // Cancelling has no position of its own, so the handlers get the last one seen.
        e.position = p.lastPosition;
        HandlePointer(e);
    }
    // Comes after the loop because cancelling the mouse's press updates the hover once more.
    if (PointerHandler* hover = AsHandler(m_hover)) {
        PointerEvent e;
        hover->OnPointerExit(e);
    }
    m_hover = {};
}

void Canvas::OnEnable()
{
    // Placed at once, so elements are where they belong before the first layout.
    m_layoutDirty = true;
    PlaceRoot();
    EnabledList<Canvas>::Add(*this);
}

void Canvas::OnDisable()
{
    EnabledList<Canvas>::Remove(*this);
    // Presses cannot finish on a canvas that is gone; widgets must not stay pressed.
    for (PointerState& p : m_pointers) {
        if (p.active) {
            // Called directly, since HandlePointer ignores events once the canvas is no longer
            // active.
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
        // The root may already belong to another canvas, whose claim must stay.
        if (rt->m_canvas == this) {
            rt->m_canvas = nullptr;
        }
    }
}

} // namespace Engine
