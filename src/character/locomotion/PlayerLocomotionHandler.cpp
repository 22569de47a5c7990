/*
 * Carries device input from frames to physics steps. OnUpdate samples it into the m_frame fields,
 * OnPhysicsStep applies those to the heading, pitch and m_lookDelta before running the base step,
 * and OnLateUpdate spends m_lookDelta on the camera.
 */
#include "src/character/locomotion/PlayerLocomotionHandler.h"

#include "src/character/CameraRig.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/input/PlayerInput.h"
#include "src/character/locomotion/CharacterLocomotion.h"

#include "engine/core/SceneObject.h"

namespace Controller::Character {

PlayerInput* PlayerLocomotionHandler::Input() const { return m_playerInput.Get(); }

void PlayerLocomotionHandler::OnCreate()
{
    // Fills the references that Locomotion() and CharacterAbilities() return; without it both
    // would stay null.
    CharacterLocomotionHandler::OnCreate();
    m_playerInput = GetSceneObject().GetComponent<PlayerInput>();
}

void PlayerLocomotionHandler::UpdateAbilityInput(Abilities::CharacterAbilities* abilities,
                                                 Network::INetworkInputBridge* inputBridge)
{
    if (abilities && inputBridge) {
        abilities->UpdateInputAbilities(*inputBridge);
    }
}

void PlayerLocomotionHandler::OnUpdate()
{
    // Until the first physics step look input adds up across frames: two frames of 3 give that
    // step 6.
    if (m_resetInput) {
        m_horizontal = 0.0f;
        m_forward = 0.0f;
        m_frameYaw = 0.0f;
        m_framePitch = 0.0f;
    }
    PlayerInput* input = m_playerInput.Get();
    UpdateAbilityInput(CharacterAbilities(), input);
    if (!input) {
        return;
    }
    m_frameHorizontal = input->GetAxisRaw("Horizontal");
    m_frameForward = input->GetAxisRaw("Vertical");
    m_frameYaw += input->GetAxisRaw("Mouse X");
    m_framePitch += input->GetAxisRaw("Mouse Y");
}

void PlayerLocomotionHandler::OnPhysicsStep()
{
    // Must precede the base step, which passes m_horizontal, m_forward and m_yaw to Move; OnUpdate
    // may have zeroed the first two.
    m_horizontal = m_frameHorizontal;
    m_forward = m_frameForward;
    if (CharacterLocomotion* locomotion = Locomotion()) {
        if (MovementTypes::MovementType* type = locomotion->MovementType()) {
            m_yaw += type->GetYawRotation(m_frameHorizontal, m_frameForward, m_frameYaw, m_framePitch);
        }
    }
    m_pitch += m_framePitch;
    m_lookDelta += Engine::Vec2(m_frameYaw, m_framePitch);
    CharacterLocomotionHandler::OnPhysicsStep();
    m_resetInput = true;
}

void PlayerLocomotionHandler::OnLateUpdate()
{
    CharacterLocomotionHandler::OnLateUpdate();
    if (ICameraRig* rig = ICameraRig::Current()) {
        rig->Move(m_lookDelta.x, -m_lookDelta.y, Engine::Vec2(0.0f));
    }
    // Cleared even without a rig, so that one appearing later does not receive a stored-up turn.
    m_lookDelta = Engine::Vec2(0.0f);
}

} // namespace Controller::Character
