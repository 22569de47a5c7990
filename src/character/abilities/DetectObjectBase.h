#pragma once
// DetectObjectBase: the base of abilities that first have to find an object, either inside the
// character's trigger volume or with a ray in front of the character.
//
//   { "type": "PickUp", "m_DetectionMode": "Trigger", "m_DetectLayers": 1 }
//
// CanStartAbility (after the base rule), by mode bits: Trigger: only with an object detected
// (entries are watched while inactive, and only with the mode exactly Trigger); else Raycast: a
// ray from m_CastOffset (character space) along the character's forward, m_CastDistance long,
// against m_DetectLayers (triggers ignored); a hit whose object passes ValidateObject is
// detected; otherwise an object detected before still counts; neither bit: always. A detected
// object that leaves the trigger while the ability runs is undetected; stopping forgets it.
#include "src/character/abilities/Ability.h"

#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>

namespace Controller::Character::Abilities {

class DetectObjectBase : public Ability {
public:
    // Bit flags.
    enum class ObjectDetectionMode : int { None = 0, Custom = 1, Trigger = 2, Raycast = 4 };
    static constexpr std::uint32_t DefaultDetectLayers = ~((1u << 1) | (1u << 2) | (1u << 5));

    ObjectDetectionMode m_DetectionMode = ObjectDetectionMode::Trigger;
    std::uint32_t m_DetectLayers = DefaultDetectLayers;
    float m_CastDistance = 1.0f;                    // metres
    Engine::Vec3 m_CastOffset{0.0f, 0.0f, -0.4f};   // ray origin in the character's space

    Engine::SceneObject* DetectedObject() const;
    // The last detection ray's hit; its pointers are only good in the frame of the cast.
    const Engine::RaycastHit& RaycastResult() const { return m_raycastResult; }

    bool CanStartAbility() override;
    void OnAbilityStopped() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

    // Stores the object.
    virtual void OnTriggerDetected(Engine::SceneObject& object);
    virtual void OnTriggerUndetected(Engine::SceneObject& /*object*/) {}
    // The object exists and is active in the hierarchy.
    virtual bool ValidateObject(Engine::SceneObject* object);

protected:
    bool HasMode(ObjectDetectionMode bit) const;
    void SetDetectedObject(Engine::SceneObject* object);

private:
    Engine::Ref<Engine::SceneObject> m_detectedObject;
    Engine::RaycastHit m_raycastResult;
};

} // namespace Controller::Character::Abilities
