#pragma once
// PlayerCharacter: the character driven by this device's input. The one with actor id 0 is
// owned here and becomes the local player: it takes the camera and announces itself with the
// global "OnLocalCharacterSpawned" (BaseCharacter*).
//
//   if (PlayerCharacter* me = PlayerCharacter::Local()) { ... }
//
// "OnLocalCharacterSpawned" is raised from inside Initialize, before Local() is set; listeners
// use the event's argument.
#include "src/character/BaseCharacter.h"

namespace Controller::Character {

class PlayerInput;

class PlayerCharacter : public BaseCharacter {
public:
    // The local player's character; null before one was initialised and once it is destroyed.
    static PlayerCharacter* Local();
    // Start-up reset.
    static void ResetLocal();

    void Initialize(int actorId) override;
    void OnNetworkCharacterSpawned() override;
    void OnNetworkCharacterWillDespawn() override;
    // Attaches the character to the camera and selects the saved perspective.
    virtual void SetupCamera();

    // The input component on the same object (PlayerInput or its touch subclass), looked up in
    // Initialize; null before.
    PlayerInput* Input() const;

    // Turns the player's input on or off (the match pauses it between rounds). The input stays
    // off while the character is dead, whatever this says.
    void SetInputEnabled(bool enabled);
    bool IsInputEnabled() const { return m_inputEnabled; }

private:
    bool m_inputEnabled = true;
    Engine::Ref<PlayerInput> m_input;
};

} // namespace Controller::Character
