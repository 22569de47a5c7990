#pragma once
// Registration of the camera's authored types, for the app and the tests, after the engine's
// (render, animation) and the game's:
//
//   Controller::Camera::RegisterCameraTypes(Engine::TypeRegistry::Get());
//
// Document names: "CameraController", "CameraSwitchButton" and the view types "FirstPersonView",
// "ThirdPersonView", "RagdollView" and "FinishViewType" (the movement types and the ragdoll
// ability own the plain names).
namespace Engine {
class TypeRegistry;
}

namespace Controller::Camera {

void RegisterCameraTypes(Engine::TypeRegistry& registry);

} // namespace Controller::Camera
