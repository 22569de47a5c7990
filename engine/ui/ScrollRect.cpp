/*
 * Turns drags, wheel steps and frame time into changes of the content's anchored position.
 * GetBounds puts content and viewport into one space, OutOfBounds derives from it the correction
 * that brings the content back to an edge, and the input handlers and OnLateUpdate apply that
 * according to the movement type. Moves end in SetContentPosition, which respects locked axes and
 * notifies listeners. Dragging and gliding share m_velocity: OnLateUpdate measures it while a drag
 * lasts and spends it after the release.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// Resistance of an elastic overshoot: grows slower and slower, never past the view's size.
float RubberDelta(float overStretching, float viewSize)
{
    if (viewSize <= 0.0f) {
        return 0.0f;
    }
    // An overshoot of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
    const float magnitude = (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overStretching < 0.0f ? -magnitude : magnitude;
}

float UnscaledDelta()
{
    // Without a current world the delta is 0, which makes OnLateUpdate skip the frame.
    const World* world = World::TryCurrent();
    return world ? world->GetTime().unscaledDeltaTime : 0.0f;
}
} // namespace

RectTransform* ScrollRect::GetViewportRect() const
{
    if (RectTransform* v = m_Viewport.Get()) {
        return v;
    }
    // Null when the object's own transform is not a RectTransform, so callers test the result.
    return dynamic_cast<RectTransform*>(&GetTransform());
}

bool ScrollRect::GetBounds(Rect& content, Rect& view) const
{
    const RectTransform* viewport = GetViewportRect();
    const RectTransform* c = m_Content.Get();
    if (!viewport || !c) {
        return false;
    }
    view = viewport->GetRect();
    Vec3 corners[4];
    c->GetWorldCorners(corners);
    // Starts inverted, so the first corner replaces both limits.
    Vec2 min(Math::Infinity);
    Vec2 max(-Math::Infinity);
    for (const Vec3& corner : corners) {
        const Vec3 p = viewport->InverseTransformPoint(corner);
        min = glm::min(min, Vec2(p));
        max = glm::max(max, Vec2(p));
    }
    // Content smaller than the view behaves as if it filled the view around its pivot, so a
    // short list stays at its top instead of floating.
    const Vec2 size = max - min;
    // With a pivot y of 1, a view 300 high and content 100 high, the excess of 200 all goes below:
    // min drops by 200 and max stays.
    const Vec2 excess = glm::max(view.Size() - size, Vec2(0.0f));
    min -= excess * c->m_Pivot;
    max += excess * (Vec2(1.0f) - c->m_Pivot);
    content = Rect::FromMinMax(min, max);
    return true;
}

// Returns the correction to add after moving by delta, not the overshoot itself: content spanning
// 10..210 in a view of 0..100 yields -10. Locked axes report 0.
Vec2 ScrollRect::OutOfBounds(const Vec2& delta) const
{
    Rect content, view;
    if (!GetBounds(content, view)) {
        return Vec2(0.0f);
    }
    Vec2 offset(0.0f);
    const Vec2 min = content.Min() + delta;
    const Vec2 max = content.Max() + delta;
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !m_Horizontal : !m_Vertical) {
            continue;
        }
        // GetBounds makes the content at least as large as the view, so only one edge can be
        // exposed at a time.
        if (min[axis] > view.Min()[axis]) {
            offset[axis] = view.Min()[axis] - min[axis];
        } else if (max[axis] < view.Max()[axis]) {
            offset[axis] = view.Max()[axis] - max[axis];
        }
    }
    return offset;
}

Vec2 ScrollRect::ToContentParent(const Vec2& viewDelta) const
{
    // Viewport units to the units of the content's anchored position (its parent's space).
    const RectTransform* viewport = GetViewportRect();
    const RectTransform* c = m_Content.Get();
    if (!viewport || !c || !c->GetParent()) {
        return viewDelta;
    }
    const Vec3 world = viewport->TransformVector(Vec3(viewDelta, 0.0f));
    return Vec2(c->GetParent()->InverseTransformVector(world));
}

void ScrollRect::SetContentPosition(const Vec2& anchored)
{
    RectTransform* c = m_Content.Get();
    if (!c) {
        return;
    }
    Vec2 target = anchored;
    const Vec2 current = c->GetAnchoredPosition();
    if (!m_Horizontal) target.x = current.x;
    if (!m_Vertical) target.y = current.y;
    // Skipping an unchanged position keeps listeners quiet when nothing moved. The position is
    // written before the event, so the value they get is the new one.
    if (target != current) {
        c->SetAnchoredPosition(target);
        m_onValueChanged.Invoke(GetNormalizedPosition());
    }
}

void ScrollRect::MoveContent(const Vec2& delta)
{
    if (RectTransform* c = m_Content.Get()) {
        SetContentPosition(c->GetAnchoredPosition() + delta);
    }
}

Vec2 ScrollRect::GetNormalizedPosition() const
{
    Rect content, view;
    Vec2 result(0.0f);
    if (!GetBounds(content, view)) {
        return result;
    }
    for (int axis = 0; axis < 2; ++axis) {
        const float range = content.Size()[axis] - view.Size()[axis];
        // Without a scrollable range the division would blow up, so the result snaps to either
        // end.
        if (range <= 1e-3f) {
            result[axis] = view.Min()[axis] > content.Min()[axis] ? 1.0f : 0.0f;
        } else {
            // A view of 0..100 over content of -50..250 has a range of 200 and gives 50 / 200 =
            // 0.25.
            result[axis] = (view.Min()[axis] - content.Min()[axis]) / range;
        }
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(const Vec2& position)
{
    Rect content, view;
    if (!GetBounds(content, view)) {
        return;
    }
    Vec2 delta(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float range = content.Size()[axis] - view.Size()[axis];
        // The inverse of GetNormalizedPosition: 0.25 of a range of 200 puts the content's lower
        // edge 50 below the view's.
        const float wantedMin = view.Min()[axis] - Math::Clamp01(position[axis]) * std::max(range, 0.0f);
        delta[axis] = wantedMin - content.Min()[axis];
    }
    // A glide still running would carry the content away from the requested position.
    m_velocity = Vec2(0.0f);
    MoveContent(ToContentParent(delta));
}

void ScrollRect::SetHorizontalNormalizedPosition(float x)
{
    SetNormalizedPosition(Vec2(x, GetNormalizedPosition().y));
}

void ScrollRect::SetVerticalNormalizedPosition(float y)
{
    SetNormalizedPosition(Vec2(GetNormalizedPosition().x, y));
}

void ScrollRect::OnBeginDrag(const PointerEvent& e)
{
    const RectTransform* viewport = GetViewportRect();
    RectTransform* c = m_Content.Get();
    if (!viewport || !c) {
        return;
    }
    m_dragging = true;
    m_velocity = Vec2(0.0f);
    // From where the press began: the content keeps up with the finger from the first pixel.
    m_dragStartPointer = viewport->ScreenToLocal(e.pressPosition);
    // OnDrag works from this pair of start values, so both must be taken at the same moment.
    m_dragStartContent = c->GetAnchoredPosition();
}

void ScrollRect::OnDrag(const PointerEvent& e)
{
    const RectTransform* viewport = GetViewportRect();
    RectTransform* c = m_Content.Get();
    if (!m_dragging || !viewport || !c) {
        return;
    }
    // Measured from the start of the drag rather than summed per event, so corrections at an edge
    // do not pile up and the content returns when the pointer does.
    const Vec2 pointerDelta = viewport->ScreenToLocal(e.position) - m_dragStartPointer;
    Vec2 position = m_dragStartContent + ToContentParent(pointerDelta);
    // OutOfBounds expects a move from the content's present place, hence the difference.
    const Vec2 offset = OutOfBounds(position - c->GetAnchoredPosition());
    if (m_MovementType == ScrollMovement::Clamped) {
        position += offset;
    } else if (m_MovementType == ScrollMovement::Elastic) {
        Rect content, view;
        GetBounds(content, view);
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f) {
                // Adding the offset lands on the edge; subtracting the damped offset lets part of
                // the overshoot back in. For an offset of -100 in a view of 200 the content rests
                // about 43 past the edge.
                position[axis] = position[axis] + offset[axis] - RubberDelta(offset[axis], view.Size()[axis]);
            }
        }
    }
    SetContentPosition(position);
}

// m_velocity is kept, so the glide in OnLateUpdate starts at the drag's speed.
void ScrollRect::OnEndDrag(const PointerEvent&) { m_dragging = false; }

void ScrollRect::OnScroll(const PointerEvent& e)
{
    Vec2 delta = e.scroll;
    // Wheels scroll the vertical axis; a horizontal-only view takes the wheel as sideways.
    delta.y = -delta.y;
    if (m_Horizontal && !m_Vertical && std::abs(delta.x) < std::abs(delta.y)) {
        // y was negated above, so this restores its raw sign: a scroll of (0, 1) becomes (1, 0).
        delta.x = -delta.y;
        delta.y = 0.0f;
    }
    delta *= m_ScrollSensitivity;
    Vec2 moved = delta;
    // Wheel steps never overshoot; elastic views stop at the edge too.
    if (m_MovementType != ScrollMovement::Unrestricted) {
        // A step of 30 with only 10 left to the edge gets a correction of -20 and moves 10.
        moved += OutOfBounds(delta);
    }
    m_velocity = Vec2(0.0f);
    MoveContent(ToContentParent(moved));
}

void ScrollRect::OnLateUpdate()
{
    RectTransform* c = m_Content.Get();
    if (!c) {
        return;
    }
    const float dt = UnscaledDelta();
    const Vec2 current = c->GetAnchoredPosition();
    // Also protects the division by dt below.
    if (dt <= 0.0f) {
        return;
    }
    if (m_dragging) {
        if (m_Inertia && m_hasPrevious) {
            const Vec2 velocity = (current - m_previousPosition) / dt;
            // Blends towards the newest speed to smooth out jitter: a frame of 0.016 s takes 16%
            // of it, and frames of 0.1 s or longer take it whole.
            m_velocity = glm::mix(m_velocity, velocity, std::min(dt * 10.0f, 1.0f));
        }
    } else {
        const Vec2 offset = OutOfBounds(Vec2(0.0f));
        if (offset != Vec2(0.0f) || m_velocity != Vec2(0.0f)) {
            Vec2 position = current;
            for (int axis = 0; axis < 2; ++axis) {
                if (m_MovementType == ScrollMovement::Elastic && offset[axis] != 0.0f) {
                    float speed = m_velocity[axis];
                    // The spring starts from the glide's speed and hands back the updated one
                    // through speed. The lower bound keeps an elasticity of 0 from giving a zero
                    // smoothing time.
                    position[axis] = Math::SmoothDamp(current[axis], current[axis] + offset[axis], speed,
                                                      std::max(m_Elasticity, 1e-3f), dt);
                    // Cutting off tiny speeds lets the content come to rest instead of creeping
                    // on.
                    if (std::abs(speed) < 1.0f) {
                        speed = 0.0f;
                    }
                    m_velocity[axis] = speed;
                } else if (m_Inertia) {
                    // Raising the rate to dt makes the slowdown independent of frame rate: at
                    // 0.135, 13.5% of the speed is left after one second.
                    m_velocity[axis] *= std::pow(m_DecelerationRate, dt);
                    if (std::abs(m_velocity[axis]) < 1.0f) {
                        m_velocity[axis] = 0.0f;
                    }
                    position[axis] += m_velocity[axis] * dt;
                } else {
                    m_velocity[axis] = 0.0f;
                }
            }
            if (m_MovementType == ScrollMovement::Clamped) {
                // Checks the position about to be set, and kills the speed on an axis that hit its
                // edge so it does not keep pushing there.
                const Vec2 clamp = OutOfBounds(position - current);
                position += clamp;
                for (int axis = 0; axis < 2; ++axis) {
                    if (clamp[axis] != 0.0f) {
                        m_velocity[axis] = 0.0f;
                    }
                }
            }
            SetContentPosition(position);
        }
    }
    // Read back rather than copied from position, because a locked axis or a listener may have
    // left the content elsewhere. Recorded outside drags too, so a drag's first frame has
    // something to compare with.
    m_previousPosition = c->GetAnchoredPosition();
    m_hasPrevious = true;
}

void ScrollRect::OnDisable()
{
    m_dragging = false;
    m_velocity = Vec2(0.0f);
    // Keeps the next drag from measuring a speed across the time spent disabled.
    m_hasPrevious = false;
}

} // namespace Engine
