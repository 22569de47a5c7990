#pragma once
// PlayerSettings: the settings the player changes on the settings panel, each kept in the
// preference store (SaveManager) and applied to the running game at once.
//
//   PlayerSettings::Step(Setting::MouseSensitivity, +1);   // one notch up, stored, applied
//   PlayerSettings::Format(Setting::MasterVolume);         // "80%"
//   PlayerSettings::ApplyAll();                            // at start: the stored values
//
// Sensitivities are factors on the authored look speed (0.25 to 3 in steps of 0.25), volumes
// go from 0 to 100 % in steps of 10 %; the rest are choices that each step goes round. The sound
// today is all effects, so the device's volume is master times effects.
#include <string>

namespace UI {

enum class Setting {
    MouseSensitivity,
    TouchSensitivity,
    GamepadSensitivity,
    InvertLook,
    MasterVolume,
    EffectsVolume,
    FirstPerson,
    AutoShooting,
    BotSkill,
};

class PlayerSettings {
public:
    PlayerSettings() = delete;

    // Moves the setting one step (direction < 0 down, > 0 up; choices go round either way),
    // stores it and applies it.
    static void Step(Setting setting, int direction);
    static std::string Format(Setting setting);
    // Pushes the stored look and sound settings into the input layer and the sound device.
    static void ApplyAll();

    static constexpr float SensitivityStep = 0.25f;
    static constexpr float MinSensitivity = 0.25f;
    static constexpr float MaxSensitivity = 3.0f;
    static constexpr float VolumeStep = 0.1f;
};

} // namespace UI
