#pragma once
// Input: the engine system that turns SDL events into the named axes and buttons the game reads,
// both from the keyboard, mouse and gamepad (the platform frame, laid out by an InputMap) and
// from the touch controls (the touch frame, laid out by a TouchLayout).
//
//   Input input;                                   // the application owns one
//   input.LoadLayouts(AssetStore::Main());         // Input/InputMap and Input/TouchLayout
//   world.AddSystem(input);
//   while (SDL_PollEvent(&e)) input.HandleEvent(e);
//   world.Step(dt);                                // BeginFrame advances the per-frame edges
//
//   const Input* in = Input::Current();            // game code
//   float h = in->GetAxisRaw("Horizontal");        // keyboard / gamepad
//   bool jump = in->Touch().GetButtonDown("Jump"); // touch controls, same names
//
// Events between two frames count for the next one: a key tapped and let go before the frame
// still reads as pressed and released in it. Nothing here needs SDL's video: headless runs
// simply send no events. Losing focus lets go of everything.
//
// Pointers: touches (and the left mouse button, unless SetMouseAsTouch(false)) go to the touch
// controls unless the pointer claim filter (the UI canvas) takes them first; a mouse click the UI
// takes does not reach the mouse-button bindings either. A mouse acting as a finger does not
// also turn the view as mouse look. Mouse look reads SDL's relative travel, so it keeps turning
// when the application captures the pointer (relative mouse mode).
//
// Recording and replay: StartRecording writes every frame's platform and touch values to a file;
// StartReplay plays such a file back as the input of the run (live events are ignored until it
// ends). Both return false with one log line when the file cannot be used.
#include "engine/core/EngineSystem.h"
#include "engine/input/DeviceState.h"
#include "engine/input/InputBindings.h"
#include "engine/input/InputFrame.h"
#include "engine/input/InputRecording.h"
#include "engine/input/TouchControls.h"
#include "engine/math/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace Engine {

class AssetStore;
class InputMap;
class TouchLayout;

// A device driven by the program rather than a person (the autopilot). It writes the platform
// frame after the real devices did, so a recording stores what it produced; a replay stands in
// for it.
class VirtualInputDevice {
public:
    virtual ~VirtualInputDevice() = default;
    virtual void Fill(InputFrame& platform, float frameSeconds) = 0;
};

class Input final : public EngineSystem {
public:
    Input();
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The newest live instance, or null (tests and tools without input).
    static Input* Current();

    // --- configuration -----------------------------------------------------------------------
    // Both copy what they need; null gives an empty map / the default touch layout.
    void SetMap(const InputMap* map);
    void SetTouchLayout(const TouchLayout* layout);
    // Loads both from the store; a missing asset leaves a warning and the empty map / defaults.
    void LoadLayouts(AssetStore& store, std::string_view mapPath = "Input/InputMap",
                     std::string_view touchPath = "Input/TouchLayout");
    void SetScreenSize(int width, int height);   // also follows SDL's window size events
    // Asked with the pixel position (from the top-left corner) of every touch and mouse press:
    // true means the UI takes that pointer until it lifts.
    void SetPointerClaimFilter(std::function<bool(Vec2 position)> filter);
    // The left mouse button as a finger (on by default). While it touches, its travel drives
    // only the touch controls, never the mouse axes; while touch input is in use it does not
    // look when hovering either.
    void SetMouseAsTouch(bool enabled);
    // The player's look sensitivities (mouse, gamepad, touch) and inversion.
    void SetLookTuning(const LookTuning& tuning);
    // Null detaches it; the device must outlive the input or be detached first.
    void SetVirtualDevice(VirtualInputDevice* device) { m_virtualDevice = device; }
    const LookTuning& GetLookTuning() const { return m_lookTuning; }
    bool IsMouseAsTouch() const { return m_mouseAsTouch; }
    // Touch input is in use once a real finger went down, or always when forced (--touch);
    // the HUD shows the touch controls and the pointer is never captured while it is.
    void ForceTouchInUse(bool forced) { m_touchForced = forced; }
    bool IsTouchInUse() const { return m_touchForced || m_fingerSeen; }

    // --- events ------------------------------------------------------------------------------
    void HandleEvent(const SDL_Event& event);

    // --- this frame --------------------------------------------------------------------------
    const InputFrame& Platform() const { return m_platform; }
    const InputFrame& Touch() const { return m_touch; }
    float GetAxisRaw(std::string_view name) const { return m_platform.GetAxisRaw(name); }
    bool GetButton(std::string_view name) const { return m_platform.GetButton(name); }
    bool GetButtonDown(std::string_view name) const { return m_platform.GetButtonDown(name); }
    bool GetButtonUp(std::string_view name) const { return m_platform.GetButtonUp(name); }
    Vec2 GetMousePosition() const { return m_device.mousePosition; }
    const TouchControls& GetTouchControls() const { return m_touchControls; }

    // --- recording ---------------------------------------------------------------------------
    bool StartRecording(const std::string& path);
    bool StopRecording();   // false (and one log line) when the recording could not be written
    bool IsRecording() const { return m_recorder.IsOpen(); }
    bool StartReplay(const std::string& path);
    void StopReplay();
    bool IsReplaying() const { return m_replay != nullptr; }

    // Advances one frame: edges, axes, recording or replay. BeginFrame calls it with the frame's
    // unscaled delta.
    void Advance(float frameSeconds);
    void BeginFrame(World& world) override;

private:
    void HandleDeviceEvent(const SDL_Event& event);
    void LetGoOfEverything();
    void OpenGamepad(int deviceIndex);
    void CloseGamepad(int instanceId);
    bool Claimed(Vec2 position) const { return m_claimFilter && m_claimFilter(position); }

    DeviceState m_device;
    InputBindings m_bindings;
    TouchControls m_touchControls;
    InputFrame m_platform;
    InputFrame m_touch;
    InputRecorder m_recorder;
    std::string m_recordPath;
    std::unique_ptr<InputReplay> m_replay;
    std::size_t m_replayFrame = 0;
    std::string m_replayPath;
    std::function<bool(Vec2)> m_claimFilter;
    VirtualInputDevice* m_virtualDevice = nullptr;
    bool m_mouseAsTouch = true;
    bool m_mouseTouching = false;
    LookTuning m_lookTuning;
    bool m_touchForced = false;
    bool m_fingerSeen = false;
    std::vector<SDL_GameController*> m_gamepads;
    Input* m_previousCurrent = nullptr;
};

} // namespace Engine
