#pragma once
// FPSCounter: an on-screen frame-rate readout ("FPS: 59.8" at the top left), an exponentially
// decaying average of the unscaled frame time. Placed in a launch scene it also asks the game
// manager to start a game one frame after it is created (nothing happens while a match runs).
// It keeps its object across scene loads, so it must sit on a root object.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Services {

class FPSCounter final : public Engine::Component {
public:
    static constexpr float decayVal = 1.5f;

    // Frames per second of the decaying average (0 before the first frame).
    float FramesPerSecond() const;

    void OnStart() override;
    void OnUpdate() override;
    void OnImmediateGui() override;

private:
    Engine::Routine StartGameNextFrame();

    float accumWt = 0.0f;
    float accum = 0.0f;
};

} // namespace Services
