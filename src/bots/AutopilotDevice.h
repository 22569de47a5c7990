#pragma once
// AutopilotDevice: the local player's hands when the autopilot plays (--autopilot). Each input
// frame it asks its brain what the player's character should do and writes that into the
// platform frame, by the names a person's devices would use: the move stick ("Horizontal",
// "Vertical"), the look ("Mouse X", "Mouse Y", degrees this frame), "Fire1", "Reload" and
// "Sprint". Everything after that (the player's input, the camera, the crosshair, auto-shooting,
// the HUD, a recording) takes it for a player's input.
//
//   AutopilotDevice autopilot(seed);
//   input.SetVirtualDevice(&autopilot);
//
// Looking turns like a person's wrist: towards the aim by a share of the remaining angle per
// second (the skill profile's aim rotation speed), all of it once within the profile's snap angle.
// The weapon choice is left to the selection screen's own automatic choice.
#include "src/bots/AutopilotBrain.h"

#include "engine/input/Input.h"
#include "engine/math/Types.h"

#include <cstdint>

namespace Controller::Bots {

class BotSkillProfile;

// The look input that turns `look` towards `desired` in one frame of `frameSeconds`: x is yaw
// (positive turns right), y is "Mouse Y" (positive looks up), both in degrees.
Engine::Vec2 AutopilotLookStep(const Engine::Vec3& look, const Engine::Vec3& desired, float turnRate,
                               float snapAngle, float frameSeconds);
// The move stick (x "Horizontal", y "Vertical") that walks along world `move` for a view along `look`.
Engine::Vec2 AutopilotStick(const Engine::Vec3& look, const Engine::Vec3& move);

class AutopilotDevice final : public Engine::VirtualInputDevice {
public:
    explicit AutopilotDevice(std::uint64_t seed);

    void ApplySkill(const BotSkillProfile& profile);
    void Fill(Engine::InputFrame& platform, float frameSeconds) override;

    const AutopilotBrain& Brain() const { return m_brain; }

private:
    void Press(Engine::InputFrame& platform, int slot, bool held);

    AutopilotBrain m_brain;
    float m_turnRate = 5.0f;
    float m_snapAngle = 20.0f;
    const BotSkillProfile* m_skill = nullptr;   // the profile applied last
    bool m_thinking = false;   // the player was alive last frame
    std::uint8_t m_held[3] = {};
};

} // namespace Controller::Bots
