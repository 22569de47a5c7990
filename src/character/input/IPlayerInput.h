#pragma once
// IPlayerInput: the named axes and buttons a player character reads. PlayerInput implements it
// over the platform input (keyboard, mouse, gamepad), TouchControlsInput over the touch
// controls; both answer 0 / false while disabled (a dead player).
//
//   IPlayerInput& input = *player.GetComponent<PlayerInput>();
//   float h = input.GetAxisRaw("Horizontal");
//   if (input.GetButtonDown("Jump")) ...
//
// PlayerInput is also the character's INetworkInputBridge (the button reads of the abilities'
// input pass); the two interfaces share the button signatures, so one override serves both.
#include <string_view>

namespace Controller::Character {

class IPlayerInput {
public:
    virtual ~IPlayerInput() = default;

    virtual float GetAxisRaw(std::string_view name) = 0;
    virtual bool GetButton(std::string_view name) = 0;
    virtual bool GetButtonDown(std::string_view name) = 0;
    virtual bool GetButtonUp(std::string_view name) = 0;
};

} // namespace Controller::Character
