/*
 * Turns a step on the settings panel into a new stored value and brings the running game in line
 * with it. No value is kept here: Step reads the old one from SaveManager, writes the new one back
 * and ends in ApplyAll, while Format reads the same store to make the label. ApplyAll covers look
 * and sound only, so the perspective is switched on the camera rig by ApplyPerspective.
 */
#include "src/ui/PlayerSettings.h"

#include "src/character/CameraRig.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/SaveManager.h"

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

using Game::SaveManager;
using LookDevice = Game::SaveManager::LookDevice;

// Steps are counted in whole notches so that repeated steps never drift off the grid.
float StepValue(float value, int direction, float step, float min, float max)
{
    // Rounding to the nearest notch first also pulls an off-grid value onto the grid: with a step
    // of 0.25, 0.6 is 2.4 notches, which rounds to 2, and one step up gives 3 * 0.25 = 0.75. Only
    // the sign of the direction counts, and 0 just snaps.
    const float notches = std::round(value / step) + static_cast<float>(direction > 0 ? 1 : direction < 0 ? -1 : 0);
    // The clamp holds the ends: a step up from 3.0 makes 13 notches, or 3.25, and comes back as
    // 3.0 when that is the maximum.
    return std::clamp(notches * step, min, max);
}

std::string Factor(float value)
{
    return fmt::format("x{:.2f}", value);
}

std::string Percent(float value)
{
    // Rounded rather than truncated, because a float product just below a whole number would
    // otherwise read one percent low.
    return fmt::format("{}%", static_cast<int>(std::lround(value * 100.0f)));
}

const char* OnOff(bool on)
{
    return on ? "ON" : "OFF";
}

void ApplyPerspective(bool firstPerson)
{
    SaveManager::SetFirstPersonSaved(firstPerson);
    // A living player switches at once (a dead one keeps the ragdoll view and gets the choice
    // on revival); without a player the next spawn takes it.
    Controller::Character::ICameraRig* rig = Controller::Character::ICameraRig::Current();
    const Controller::Character::PlayerCharacter* player = Controller::Character::PlayerCharacter::Local();
    // A missing player or missing health counts as not alive, so only the stored choice changes
    // then.
    const bool alive = player && player->Health() && player->Health()->IsAlive();
    if (rig && alive && rig->IsFirstPersonView() != firstPerson) {
        rig->SetFirstPersonView(firstPerson);
    }
}

} // namespace

void PlayerSettings::Step(Setting setting, int direction)
{
    const auto sensitivity = [direction](LookDevice device) {
        SaveManager::SetLookSensitivity(device, StepValue(SaveManager::LookSensitivity(device), direction, SensitivityStep,
                                                          MinSensitivity, MaxSensitivity));
    };
    switch (setting) {
    case Setting::MouseSensitivity: sensitivity(LookDevice::Mouse); break;
    case Setting::TouchSensitivity: sensitivity(LookDevice::Touch); break;
    case Setting::GamepadSensitivity: sensitivity(LookDevice::Gamepad); break;
    case Setting::InvertLook: SaveManager::SetLookInverted(!SaveManager::IsLookInverted()); break;
    case Setting::MasterVolume:
        SaveManager::SetMasterVolume(StepValue(SaveManager::MasterVolume(), direction, VolumeStep, 0.0f, 1.0f));
        break;
    case Setting::EffectsVolume:
        SaveManager::SetEffectsVolume(StepValue(SaveManager::EffectsVolume(), direction, VolumeStep, 0.0f, 1.0f));
        break;
    case Setting::FirstPerson: ApplyPerspective(!SaveManager::IsFirstPersonSaved()); break;
    case Setting::AutoShooting: SaveManager::SetAutoshootingSaved(!SaveManager::IsAutoshootingSaved()); break;
    // Adding 2 modulo 3 steps back without a negative operand: down from 0 gives 2, and down from
    // 2 gives 4 % 3 = 1. A direction of 0 counts as up here, unlike in StepValue.
    case Setting::BotSkill: SaveManager::SetBotSkill((SaveManager::BotSkill() + (direction < 0 ? 2 : 1)) % 3); break;
    }
    // Has to follow the write above, because it reads the values back from the store.
    ApplyAll();
}

std::string PlayerSettings::Format(Setting setting)
{
    switch (setting) {
    case Setting::MouseSensitivity: return Factor(SaveManager::LookSensitivity(LookDevice::Mouse));
    case Setting::TouchSensitivity: return Factor(SaveManager::LookSensitivity(LookDevice::Touch));
    case Setting::GamepadSensitivity: return Factor(SaveManager::LookSensitivity(LookDevice::Gamepad));
    case Setting::InvertLook: return OnOff(SaveManager::IsLookInverted());
    case Setting::MasterVolume: return Percent(SaveManager::MasterVolume());
    case Setting::EffectsVolume: return Percent(SaveManager::EffectsVolume());
    case Setting::FirstPerson: return SaveManager::IsFirstPersonSaved() ? "FIRST" : "THIRD";
    case Setting::AutoShooting: return OnOff(SaveManager::IsAutoshootingSaved());
    case Setting::BotSkill: {
        static constexpr const char* Names[] = {"EASY", "NORMAL", "HARD"};
        // The stored skill is the array index itself, so it has to be 0, 1 or 2; a fourth level
        // needs a name here and a new modulus in Step.
        return Names[SaveManager::BotSkill()];
    }
    }
    return {};
}

void PlayerSettings::ApplyAll()
{
    // Without an input layer or a sound device that half is skipped; the values stay in the store
    // for a later call.
    if (Engine::Input* input = Engine::Input::Current()) {
        Engine::LookTuning tuning;
        tuning.mouse = SaveManager::LookSensitivity(LookDevice::Mouse);
        tuning.touch = SaveManager::LookSensitivity(LookDevice::Touch);
        tuning.gamepad = SaveManager::LookSensitivity(LookDevice::Gamepad);
        tuning.invertY = SaveManager::IsLookInverted();
        input->SetLookTuning(tuning);
    }
    if (Engine::Audio* audio = Engine::Audio::Current()) {
        // Two stored factors become one device volume: master 0.8 and effects 0.5 give 0.4.
        audio->SetMasterVolume(SaveManager::MasterVolume() * SaveManager::EffectsVolume());
    }
}

} // namespace UI
