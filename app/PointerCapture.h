#pragma once
// PointerCapture: while a round is played with mouse and keyboard the mouse is captured (SDL's
// relative mode: the pointer is hidden and only its travel counts), so turning never stops at
// the edge of the screen. It is let go whenever a screen wants the pointer (menu, weapon choice,
// finish window, pause and settings panels), when the window loses focus, and always while
// touch input is in use (the mouse then stands in for a finger).
//
//   PointerCapture capture(input);
//   capture.SetFocused(false);                 // window focus events
//   capture.Update(ui->IsRoundInPlay());       // once a frame
namespace Engine {
class Input;
}

namespace App {

class PointerCapture {
public:
    explicit PointerCapture(Engine::Input& input) : m_input(input) {}
    ~PointerCapture();
    PointerCapture(const PointerCapture&) = delete;
    PointerCapture& operator=(const PointerCapture&) = delete;

    void SetFocused(bool focused) { m_focused = focused; }
    void Update(bool roundInPlay);
    bool IsCaptured() const { return m_captured; }

private:
    void Apply(bool capture);

    Engine::Input& m_input;
    bool m_focused = true;
    bool m_captured = false;
};

} // namespace App
