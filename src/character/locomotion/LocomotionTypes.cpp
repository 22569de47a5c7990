/*
 * Describes the movement and input types to the type registry, pairing the names used in authored
 * data with C++ types and members. Base links repeat the C++ inheritance, and a base is registered
 * ahead of the types derived from it. The handlers list no members: their heading, input and
 * references are filled at run time.
 */
#include "src/character/locomotion/LocomotionTypes.h"

#include "src/character/input/LocalLookSource.h"
#include "src/character/input/PlayerInput.h"
#include "src/character/locomotion/CapsuleColliderPositioner.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/locomotion/CharacterLocomotionHandler.h"
#include "src/character/locomotion/MovementType.h"
#include "src/character/locomotion/PlayerLocomotionHandler.h"

#include "engine/data/TypeRegistry.h"

namespace Controller::Character {

void RegisterLocomotionTypes(Engine::TypeRegistry& r)
{
    using namespace MovementTypes;
    r.Enum<LocomotionPhysicsType>("LocomotionPhysicsType", {{"PhysicsBody", LocomotionPhysicsType::PhysicsBody},
                                                            {"Transform", LocomotionPhysicsType::Transform}});
    // MovementType has pure virtual functions and cannot be created itself; the entry is there for
    // FirstPerson and ThirdPerson to name as their base.
    r.Plain<MovementType>("MovementType");
    r.Plain<FirstPerson>("FirstPerson").Base<MovementType>();
    // The rate is the one value listed for the movement types; a new ThirdPerson starts with 5.
    r.Plain<ThirdPerson>("ThirdPerson").Base<MovementType>().Field("m_RotationSpeed", &ThirdPerson::m_RotationSpeed);

    // The strings are the keys authored data uses, as in its "m_MovementTypes" list. Renaming a
    // member only needs a new pointer here, while changing a string cuts off data written with the
    // old key.
    r.Component<CharacterLocomotion>("CharacterLocomotion")
        .Field("m_MovementTypes", &CharacterLocomotion::m_MovementTypes)
        .Field("m_AnimatorDirectionLerpSpeed", &CharacterLocomotion::m_AnimatorDirectionLerpSpeed)
        .Field("m_Stickness", &CharacterLocomotion::m_Stickness)
        .Field("m_MotorDamping", &CharacterLocomotion::m_MotorDamping)
        .Field("m_MotorAirborneDamping", &CharacterLocomotion::m_MotorAirborneDamping)
        .Field("m_MotorAcceleration", &CharacterLocomotion::m_MotorAcceleration)
        .Field("m_MotorAirborneAcceleration", &CharacterLocomotion::m_MotorAirborneAcceleration)
        .Field("m_RotationType", &CharacterLocomotion::m_RotationType)
        .Field("m_GravityMagnitude", &CharacterLocomotion::m_GravityMagnitude)
        .Field("m_ExternalForceDamping", &CharacterLocomotion::m_ExternalForceDamping)
        .Field("m_ExternalForceAirDamping", &CharacterLocomotion::m_ExternalForceAirDamping)
        .Field("m_CollisionLayerMask", &CharacterLocomotion::m_CollisionLayerMask)
        .Field("m_CharacterCollider", &CharacterLocomotion::m_CharacterCollider)
        .Field("m_CollidersRoot", &CharacterLocomotion::m_CollidersRoot)
        .Field("m_Visual", &CharacterLocomotion::m_Visual);
    r.Component<CapsuleColliderPositioner>("CapsuleColliderPositioner");

    r.Component<CharacterLocomotionHandler>("CharacterLocomotionHandler");
    r.Component<PlayerLocomotionHandler>("PlayerLocomotionHandler").Base<CharacterLocomotionHandler>();

    r.Component<PlayerInput>("PlayerInput");
    // Declared as a PlayerInput, the type PlayerLocomotionHandler::OnCreate looks up on the
    // character.
    r.Component<TouchControlsInput>("TouchControlsInput").Base<PlayerInput>();
    r.Component<LocalLookSource>("LocalLookSource")
        .Field("m_LookDistance", &LocalLookSource::m_LookDistance)
        .Field("m_LookTransform", &LocalLookSource::m_LookTransform)
        .Field("m_PositionOffset", &LocalLookSource::m_PositionOffset);
}

} // namespace Controller::Character
