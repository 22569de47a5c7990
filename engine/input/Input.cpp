/*
 * Gathers SDL events between frames and turns them once a frame into two snapshots, m_platform and
 * m_touch. HandleEvent updates the raw device state and the touch controls; Advance then evaluates
 * them, or reads the next frame of a replay instead, and writes the result to an open recording.
 * Events of a frame therefore have to be handled before its Advance. Recording and replay exclude
 * each other, and both depend on the layout of the snapshots, which is why changing a map or
 * layout stops a recording and makes a replay lay them out again.
 */
#include "engine/input/Input.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/input/InputMap.h"
#include "engine/input/TouchLayout.h"
#include "engine/platform/Log.h"

#include <SDL.h>

#include <algorithm>

namespace Engine {

namespace {
// Instances nest: the newest is current, and its destructor puts back the one it replaced.
Input* g_current = nullptr;

float PadAxisValue(Sint16 raw)
{
    // The raw range is lopsided: -32768 / 32767 falls just below -1 and is clamped.
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}
} // namespace

Input::Input() : m_previousCurrent(g_current)
{
    g_current = this;
    m_bindings.Build(nullptr, m_platform);
    m_touchControls.SetLayout(nullptr, m_touch);
}

Input::~Input()
{
    StopRecording();
    for (SDL_GameController* pad : m_gamepads) {
        SDL_GameControllerClose(pad);
    }
    if (g_current == this) {
        g_current = m_previousCurrent;
    }
}

Input* Input::Current()
{
    return g_current;
}

// --- configuration ---------------------------------------------------------------------------

void Input::SetMap(const InputMap* map)
{
    // The recording was opened with the layout the snapshots had then, so it cannot go on across a
    // new map.
    if (IsRecording()) {
        Log::Warning("Input recording {} stopped: the input map changed", m_recordPath);
        StopRecording();
    }
    // A key held across the change does nothing under the new map until it is released and pressed
    // again, because key repeats are ignored.
    m_device.ReleaseAll();
    m_bindings.Build(map, m_platform);
    if (m_replay) m_replay->LayOut(m_platform, m_touch);
}

void Input::SetTouchLayout(const TouchLayout* layout)
{
    if (IsRecording()) {
        Log::Warning("Input recording {} stopped: the touch layout changed", m_recordPath);
        StopRecording();
    }
    m_mouseTouching = false;
    m_touchControls.SetLayout(layout, m_touch);
    if (m_replay) m_replay->LayOut(m_platform, m_touch);
}

void Input::LoadLayouts(AssetStore& store, std::string_view mapPath, std::string_view touchPath)
{
    // A missing map is not an error: null is still passed on, replacing whatever map was set
    // before.
    const InputMap* map = store.Exists(mapPath) ? store.Load<InputMap>(mapPath) : nullptr;
    if (!map) Log::Warning("No input map at {}: keyboard, mouse and gamepad do nothing", mapPath);
    SetMap(map);
    const TouchLayout* layout = store.Exists(touchPath) ? store.Load<TouchLayout>(touchPath) : nullptr;
    if (!layout) Log::Warning("No touch layout at {}: the touch controls have no buttons", touchPath);
    SetTouchLayout(layout);
}

void Input::SetScreenSize(int width, int height)
{
    m_touchControls.SetScreenSize(Vec2{static_cast<float>(width), static_cast<float>(height)});
}

void Input::SetMouseAsTouch(bool enabled)
{
    // Lifts the simulated finger first; once the flag is cleared, the later button release would
    // no longer reach the touch controls.
    if (!enabled && m_mouseTouching) {
        m_touchControls.PointerUp(TouchControls::MousePointer);
        m_mouseTouching = false;
    }
    m_mouseAsTouch = enabled;
}

void Input::SetLookTuning(const LookTuning& tuning)
{
    m_lookTuning = tuning;
    m_bindings.SetLookTuning(tuning);
    m_touchControls.SetLookTuning(tuning.touch, tuning.invertY);
}

void Input::SetPointerClaimFilter(std::function<bool(Vec2 position)> filter)
{
    m_claimFilter = std::move(filter);
}

// --- events ----------------------------------------------------------------------------------

void Input::HandleEvent(const SDL_Event& e)
{
    // Window and gamepad connection events are handled during a replay too, so the screen size and
    // the open pads are right when live input returns. Other events are dropped until then.
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            SetScreenSize(e.window.data1, e.window.data2);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            LetGoOfEverything();
        }
        return;
    }
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        OpenGamepad(e.cdevice.which);
        return;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        CloseGamepad(e.cdevice.which);
        return;
    }
    if (!m_replay) {
        HandleDeviceEvent(e);
    }
}

void Input::HandleDeviceEvent(const SDL_Event& e)
{
    // SDL gives finger positions as fractions of the window: (0.5, 0.25) on 1920x1080 becomes
    // (960, 270).
    const Vec2 touchScale = m_touchControls.GetScreenSize();
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const auto code = static_cast<std::size_t>(e.key.keysym.scancode);
        if (code >= SDL_NUM_SCANCODES || e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        // The press is latched apart from the held state, so a key that goes down and up between
        // two frames still counts as pressed in the next one.
        if (down && !m_device.keys[code]) m_device.keysPressed[code] = true;
        m_device.keys[code] = down;
        break;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;   // SDL's copy of a touch
        m_device.mousePosition = Vec2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        if (m_mouseTouching) {
            m_touchControls.PointerMove(TouchControls::MousePointer, m_device.mousePosition);
        } else if (!(m_mouseAsTouch && IsTouchInUse())) {
            // A mouse standing in for a finger looks only by dragging, as a finger does.
            m_device.mouseDelta += Vec2{static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Buttons from 32 up have no bit in the masks, and shifting by that much would be
        // undefined.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button >= 32) break;
        const Vec2 position{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        m_device.mousePosition = position;
        const std::uint32_t bit = 1u << e.button.button;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            // A second down without a release is ignored, so a claimed button stays claimed.
            if ((m_device.mouseButtons | m_device.mouseClaimed) & bit) break;
            // The claim is decided where the press starts; dragging off the UI afterwards does not
            // turn it into a game press.
            if (Claimed(position)) {
                m_device.mouseClaimed |= bit;
                break;
            }
            m_device.mouseButtons |= bit;
            m_device.mousePressed |= bit;
            if (m_mouseAsTouch && e.button.button == SDL_BUTTON_LEFT) {
                m_touchControls.PointerDown(TouchControls::MousePointer, position);
                m_mouseTouching = true;
            }
        } else {
            m_device.mouseClaimed &= ~bit;
            m_device.mouseButtons &= ~bit;
            if (m_mouseTouching && e.button.button == SDL_BUTTON_LEFT) {
                m_touchControls.PointerUp(TouchControls::MousePointer);
                m_mouseTouching = false;
            }
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        m_device.wheel += static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;   // SDL's copy of the mouse
        const Vec2 position = Vec2{e.tfinger.x, e.tfinger.y} * touchScale;
        if (e.type == SDL_FINGERDOWN) {
            // Set for claimed fingers too, since it notes that a finger was used at all.
            m_fingerSeen = true;
            // A claimed finger is never given to the controls, so its moves and lift are ignored.
            if (!Claimed(position)) m_touchControls.PointerDown(e.tfinger.fingerId, position);
        } else if (e.type == SDL_FINGERMOTION) {
            m_touchControls.PointerMove(e.tfinger.fingerId, position);
        } else {
            m_touchControls.PointerUp(e.tfinger.fingerId);
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        // All pads write to the same axes, so the latest event wins.
        if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) m_device.padAxes[e.caxis.axis] = PadAxisValue(e.caxis.value);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const std::size_t b = e.cbutton.button;
        if (b >= SDL_CONTROLLER_BUTTON_MAX) break;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (down && !m_device.padButtons[b]) m_device.padPressed[b] = true;
        m_device.padButtons[b] = down;
        break;
    }
    default:
        break;
    }
}

// Used where release events may not arrive: when the window loses focus, and when a replay starts
// and live events are about to be dropped.
void Input::LetGoOfEverything()
{
    m_device.ReleaseAll();
    m_touchControls.ReleaseAll();
    m_mouseTouching = false;
}

void Input::OpenGamepad(int deviceIndex)
{
    // Opening needs SDL's controller subsystem; without it the event is ignored quietly.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::Warning("Cannot open gamepad {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    m_gamepads.push_back(pad);
    Log::Info("Gamepad connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
}

void Input::CloseGamepad(int instanceId)
{
    for (auto it = m_gamepads.begin(); it != m_gamepads.end(); ++it) {
        SDL_Joystick* stick = SDL_GameControllerGetJoystick(*it);
        // Removal events carry an instance id, whereas the added event carries a device index, so
        // the pad is found by asking each open one for its id.
        if (stick && SDL_JoystickInstanceID(stick) == instanceId) {
            SDL_GameControllerClose(*it);
            m_gamepads.erase(it);
            // The pad state is shared by all pads: let go of it so nothing stays pushed.
            for (float& a : m_device.padAxes) a = 0.0f;
            m_device.padButtons.reset();
            return;
        }
    }
}

// --- frames ----------------------------------------------------------------------------------

void Input::Advance(float frameSeconds)
{
    // A replay of 3 frames is read by three calls, at indices 0, 1 and 2. The fourth call finds
    // index 3 equal to the count and ends the replay.
    if (m_replay) {
        if (m_replayFrame < m_replay->FrameCount()) {
            m_replay->Read(m_replayFrame++, m_platform, m_touch);
        } else {
            Log::Info("Input replay {} finished after {} frames", m_replayPath, m_replayFrame);
            StopReplay();
        }
    }
    // Tested again rather than as an else: the call that ends a replay goes on to evaluate live
    // input, so that frame is not left with stale values.
    if (!m_replay) {
        m_bindings.Evaluate(m_device, frameSeconds, m_platform);
        m_touchControls.Evaluate(m_touch);
        // Filled after the bindings, on top of what the real devices gave.
        if (m_virtualDevice) {
            m_virtualDevice->Fill(m_platform, frameSeconds);
        }
    }
    // Has to follow the evaluation, which reads the presses and travel cleared here.
    m_device.EndFrame();
    // Written last, so the recording holds the finished snapshots, virtual device included.
    if (m_recorder.IsOpen()) {
        m_recorder.Write(m_platform, m_touch);
    }
}

void Input::BeginFrame(World& world)
{
    Advance(world.GetTime().unscaledDeltaTime);
}

// --- recording -------------------------------------------------------------------------------

bool Input::StartRecording(const std::string& path)
{
    if (m_replay) {
        Log::Error("Cannot record input to {} while replaying {}", path, m_replayPath);
        return false;
    }
    std::string error;
    if (!m_recorder.Open(path, m_platform, m_touch, error)) {
        Log::Error("Cannot record input to {}: {}", path, error);
        return false;
    }
    m_recordPath = path;
    return true;
}

bool Input::StopRecording()
{
    std::string error;
    if (!m_recorder.Close(error)) {
        Log::Error("The input recording {} is incomplete: {}", m_recordPath, error);
        return false;
    }
    return true;
}

bool Input::StartReplay(const std::string& path)
{
    // Loaded into a local first: if the file is bad, a running recording or replay carries on
    // undisturbed.
    auto replay = std::make_unique<InputReplay>();
    std::string error;
    if (!replay->Load(path, error)) {
        Log::Error("Cannot replay input from {}: {}", path, error);
        return false;
    }
    // The recording is closed before the replay changes the layout of the snapshots it was
    // writing.
    StopRecording();
    LetGoOfEverything();
    m_replay = std::move(replay);
    m_replay->LayOut(m_platform, m_touch);
    m_replayFrame = 0;
    m_replayPath = path;
    return true;
}

void Input::StopReplay()
{
    if (!m_replay) return;
    // Dropped before the live layouts are restored; Advance relies on m_replay being null to go on
    // with live input.
    m_replay.reset();
    m_bindings.LayOut(m_platform);
    m_touchControls.LayOut(m_touch);
}

} // namespace Engine
