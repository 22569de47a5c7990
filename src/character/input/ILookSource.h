#pragma once
// ILookSource: where a character looks from and towards. Items aim along it, abilities read it
// and the third-person movement type turns the stick by its object's rotation. The local
// player's camera controller is its look source; a bot has a LocalLookSource on its root.
//
//   if (ILookSource* look = locomotion.LookSource()) {
//       const Vec3 eye = look->GetLookPosition();
//       const Vec3 dir = look->GetLookDirection();           // world, unit length
//       Physics::Raycast(eye, dir, hit, look->LookDistance());
//   }
//
// A source announces itself with "OnCharacterAttachLookSource" on the character, raised with
// the static type ILookSource* (the bus matches argument types exactly):
//   Corekit::EventHandler::Execute(character, CharacterEvents::OnCharacterAttachLookSource, this);
#include "engine/math/Types.h"

namespace Engine {
class SceneObject;
}

namespace Controller::Character {

class ILookSource {
public:
    virtual ~ILookSource() = default;

    // How far the source can see, in metres.
    virtual float LookDistance() const = 0;
    // The scene object of the source (the camera for the player, the bot's root otherwise).
    virtual Engine::SceneObject* SourceObject() const = 0;
    // World-space eye position.
    virtual Engine::Vec3 GetLookPosition() const = 0;
    // World-space unit direction.
    virtual Engine::Vec3 GetLookDirection() const = 0;
};

} // namespace Controller::Character
