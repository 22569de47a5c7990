#pragma once
// Pointer events of the UI: the mouse and every touching finger, in screen pixels.
//
// A widget that reacts to pointers derives from PointerHandler besides Component and says which
// kinds it handles; the canvas sends each kind to the nearest handler of that kind, from the
// widget hit up through its parents (so a button inside a scroll view gets the click and the
// scroll view gets the drag).
//
//   class Knob : public Component, public PointerHandler {
//       bool HandlesDrag() const override { return true; }
//       void OnDrag(const PointerEvent& e) override { Turn(e.delta.x); }
//   };
#include "engine/math/Types.h"

#include <cstdint>

namespace Engine {

enum class PointerPhase : std::uint8_t { Down, Move, Up, Scroll, Cancel };

struct PointerEvent {
    static constexpr int MouseId = -1;

    PointerPhase phase = PointerPhase::Move;
    int pointerId = MouseId;    // -1 the mouse, 0.. fingers
    int button = 0;             // mouse: 0 left, 1 right, 2 middle; fingers: 0
    Vec2 position{0.0f};        // screen pixels, origin bottom-left, y up
    Vec2 delta{0.0f};           // movement since the previous event of this pointer
    Vec2 scroll{0.0f};          // wheel steps (y > 0: away from the user)
    Vec2 pressPosition{0.0f};   // where the press began (filled by the canvas)
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    virtual bool HandlesPress() const { return false; }    // down, up, click
    virtual bool HandlesDrag() const { return false; }
    virtual bool HandlesScroll() const { return false; }
    virtual bool HandlesHover() const { return false; }    // enter, exit (mouse only)

    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    // Sent to the pressed handler when the press ends, wherever the pointer is.
    virtual void OnPointerUp(const PointerEvent&) {}
    // Sent after OnPointerUp when the press ended over the handler it began on, without a drag.
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnScroll(const PointerEvent&) {}
};

} // namespace Engine
