#pragma once
// PlayerLocomotionHandler: the locomotion handler of the local player. Each frame it reads the
// movement stick ("Horizontal", "Vertical") and the look input ("Mouse X", "Mouse Y") from the
// character's PlayerInput and runs the abilities' input pass; each physics step it turns the
// look input into a heading through the active movement type and runs the base step; after the
// frame's updates it hands the gathered look delta to the camera (ICameraRig::Move).
//
// Look input is a per-frame delta that every physics step of the frame applies again (two steps
// in a frame turn twice as far); from the first physics step on each frame starts from cleared
// input, so a frame without steps carries nothing into the next.
#include "src/character/locomotion/CharacterLocomotionHandler.h"

#include "engine/math/Types.h"

namespace Controller::Network {
class INetworkInputBridge;
}

namespace Controller::Character {

class PlayerInput;

class PlayerLocomotionHandler : public CharacterLocomotionHandler {
public:
    // The abilities' per-frame input pass over `abilities` with `inputBridge` (nothing when
    // either is null): active abilities whose input stops them are stopped, inactive ones whose
    // input starts them are started, in list order.
    void UpdateAbilityInput(Abilities::CharacterAbilities* abilities, Network::INetworkInputBridge* inputBridge);

    PlayerInput* Input() const;
    // Look input gathered by the physics steps since the last late pass.
    Engine::Vec2 LookDelta() const { return m_lookDelta; }

    void OnCreate() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnLateUpdate() override;

private:
    Engine::Ref<PlayerInput> m_playerInput;
    bool m_resetInput = false;
    float m_frameHorizontal = 0.0f;
    float m_frameForward = 0.0f;
    float m_frameYaw = 0.0f;
    float m_framePitch = 0.0f;
    Engine::Vec2 m_lookDelta{0.0f};
};

} // namespace Controller::Character
