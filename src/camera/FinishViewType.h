#pragma once
// FinishViewType: the camera stays where it was put and ignores look input. The round mode
// selects it when the game is decided and then stands the controller on the finish camera
// point of the player's team (ICameraRig::ShowFinishView).
//
//   {"type": "FinishViewType"}
#include "src/camera/ViewType.h"

namespace Controller::Camera {

class FinishViewType : public ViewType {
public:
    // The controller's current position and rotation.
    Engine::Vec3 Move() override;
    Engine::Quat Rotate(float deltaYaw, float deltaPitch, const Engine::Vec2& lookDelta) override;
};

} // namespace Controller::Camera
