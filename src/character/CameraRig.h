#pragma once
// ICameraRig: what the character and the match flow ask of the camera that follows the local
// player. The camera controller implements it and registers itself while it exists; until then
// (and in headless tests) no rig is registered and the callers skip the camera.
//
//   if (ICameraRig* rig = ICameraRig::Current()) rig->AttachCharacter(&player);
//
// Registration keeps only one rig: the newest. Unregistering a rig that is not the current one
// changes nothing.
#include "engine/animation/HumanBone.h"
#include "engine/math/Types.h"

#include <span>

namespace Engine {
class Transform;
}

namespace Controller::Character {

class BaseCharacter;

class ICameraRig {
public:
    virtual ~ICameraRig() = default;

    // Follows `character` and serves as its look source; null lets go of the character.
    virtual void AttachCharacter(BaseCharacter* character) = 0;
    // Switches to the first-person or third-person view type.
    virtual void SetFirstPersonView(bool firstPerson) = 0;
    // Switches to the view that follows the falling body (the local player died); the living
    // view comes back with SetFirstPersonView(IsFirstPersonSaved()). A rig without one ignores it.
    virtual void SetRagdollView() {}
    // Whether the current view type is a first-person one.
    virtual bool IsFirstPersonView() const = 0;
    // The saved perspective setting (preference "IsFirstPerson", true when absent).
    virtual bool IsFirstPersonSaved() const = 0;
    virtual void ResetRotation() = 0;
    // Turns the view by yaw and pitch changes (degrees) plus a look delta.
    virtual void Move(float yawDelta, float pitchDelta, const Engine::Vec2& lookDelta) = 0;
    // Switches to the finish view type and stands at `point` with its position and rotation.
    virtual void ShowFinishView(const Engine::Transform& point) = 0;
    // Bones scaled to zero on the local player's skin while in first person.
    virtual std::span<const Engine::HumanBone> FirstPersonHiddenBones() const = 0;

    static ICameraRig* Current();
    static void Register(ICameraRig* rig);
    static void Unregister(ICameraRig* rig);
};

} // namespace Controller::Character
