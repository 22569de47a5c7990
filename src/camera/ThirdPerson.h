#pragma once
// ThirdPerson: the camera over the shoulder. It orbits the anchor (the character's Visual
// transform plus the eased anchor offset) at m_LookOffset in its own frame (x right, y up,
// z forward: a negative z stands behind), and a sphere cast from the anchor pulls it in front
// of whatever stands between, one collision radius off the surface (a wall right at the
// character's back, which the sweep starts inside, is found by a line from the anchor).
//
//   {"type": "ThirdPersonView", "m_AnchorOffset": [0, 1.6, 0], "m_LookOffset": [0.5, 0.1, -2.4]}
//
// Ragdoll: the same placement hung on the spine bone, so the view follows the falling body.
//
//   {"type": "RagdollView", "m_AnchorOffset": [0, 0.3, 0], "m_LookOffset": [0, 0.5, -3]}
#include "src/camera/ViewType.h"

namespace Controller::Camera {

class ThirdPerson : public ViewType {
public:
    Engine::Vec3 m_LookOffset{0.0f};   // camera offset from the anchor, in the camera's frame

    Engine::Vec3 Move() override;
};

class Ragdoll : public ThirdPerson {
public:
    // The spine bone of the character's animator (null when it has none mapped), else Visual.
    Engine::Transform* GetCharacterAnchor() override;
    void OnCharacterSkinChanged(Character::CharacterSkin* skin) override;
};

} // namespace Controller::Camera
