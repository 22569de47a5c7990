/*
 * Feeds the controller's own transform back as this frame's result, so look deltas change nothing;
 * without a controller it gives the origin and the identity rotation.
 */
#include "src/camera/FinishViewType.h"

#include "src/camera/CameraController.h"

#include "engine/core/Transform.h"

namespace Controller::Camera {

Engine::Vec3 FinishViewType::Move() { return LookPosition(); }

Engine::Quat FinishViewType::Rotate(float /*deltaYaw*/, float /*deltaPitch*/, const Engine::Vec2& /*lookDelta*/)
{
    CameraController* controller = Controller();
    return controller ? controller->GetTransform().GetRotation() : Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace Controller::Camera
