/*
 * Registers the view types, the controller and the switch button with the type registry, tying the
 * names used in authored data to C++ members. The strings are the data's side of that contract, so
 * renaming a class or member must leave them alone, or existing data no longer matches.
 */
#include "src/camera/CameraTypes.h"

#include "src/camera/CameraController.h"
#include "src/camera/CameraSwitchButton.h"
#include "src/camera/FinishViewType.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/ThirdPerson.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"

namespace Controller::Camera {

void RegisterCameraTypes(Engine::TypeRegistry& r)
{
    r.Plain<ViewType>("ViewType")
        .Field("m_NearClipPlane", &ViewType::m_NearClipPlane)
        .Field("m_AnchorOffset", &ViewType::m_AnchorOffset)
        .Field("m_CrouchOffset", &ViewType::m_CrouchOffset)
        .Field("m_MinPitchLimit", &ViewType::m_MinPitchLimit)
        .Field("m_MaxPitchLimit", &ViewType::m_MaxPitchLimit)
        .Field("m_CollisionLayerMask", &ViewType::m_CollisionLayerMask)
        .Field("m_CollisionRadius", &ViewType::m_CollisionRadius);
    // The registered name differs from the class name here and for ThirdPerson and Ragdoll; data
    // uses the registered one. With its base's seven fields and its own three, this view has ten
    // to author.
    r.Plain<FirstPerson>("FirstPersonView")
        .Base<ViewType>()
        .Field("m_LookDownOffset", &FirstPerson::m_LookDownOffset)
        .Field("m_ShakeSpeed", &FirstPerson::m_ShakeSpeed)
        .Field("m_ShakeAmplitude", &FirstPerson::m_ShakeAmplitude);
    r.Plain<ThirdPerson>("ThirdPersonView").Base<ViewType>().Field("m_LookOffset", &ThirdPerson::m_LookOffset);
    // Adds no fields of its own; its chain runs through ThirdPerson to ViewType, matching the C++
    // inheritance.
    r.Plain<Ragdoll>("RagdollView").Base<ThirdPerson>();
    r.Plain<FinishViewType>("FinishViewType").Base<ViewType>();

    r.Component<CameraController>("CameraController")
        .Field("m_LookDistance", &CameraController::m_LookDistance)
        .Field("m_FirstPersonCamera", &CameraController::m_FirstPersonCamera)
        .Field("m_DisableFirstPersonBones", &CameraController::m_DisableFirstPersonBones)
        .Field("m_ViewTypes", &CameraController::m_ViewTypes);
    r.Component<CameraSwitchButton>("CameraSwitchButton").Field("m_InputButton", &CameraSwitchButton::m_InputButton);
}

} // namespace Controller::Camera
