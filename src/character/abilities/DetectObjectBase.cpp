/*
 * Gates an ability's start on having found an object, and remembers that object until the ability
 * stops. Trigger entries fill m_detectedObject ahead of time, while a ray is cast only when
 * CanStartAbility is asked, so that query can change state. Both routes pass the candidate through
 * ValidateObject, which subclasses can narrow.
 */
#include "src/character/abilities/DetectObjectBase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace Controller::Character::Abilities {

Engine::SceneObject* DetectObjectBase::DetectedObject() const { return m_detectedObject.Get(); }

bool DetectObjectBase::HasMode(ObjectDetectionMode bit) const
{
    // Tests one flag within a combination: 6 & 4 is 4, so Raycast is set.
    return (static_cast<int>(m_DetectionMode) & static_cast<int>(bit)) != 0;
}

void DetectObjectBase::SetDetectedObject(Engine::SceneObject* object) { m_detectedObject = object; }

bool DetectObjectBase::CanStartAbility()
{
    if (!Ability::CanStartAbility()) {
        return false;
    }
    // Trigger is decided first and returns, so no ray is cast when both bits are set.
    if (HasMode(ObjectDetectionMode::Trigger)) {
        return m_detectedObject.Get() != nullptr;
    }
    if (HasMode(ObjectDetectionMode::Raycast)) {
        const Engine::Transform* self = CharacterTransform();
        if (self && Engine::Physics::Raycast(self->TransformPoint(m_CastOffset), self->Forward(), m_raycastResult,
                                             m_CastDistance, m_DetectLayers, Engine::QueryTriggers::Ignore)) {
            Engine::SceneObject* hit = m_raycastResult.collider ? &m_raycastResult.collider->GetSceneObject() : nullptr;
            if (ValidateObject(hit)) {
                m_detectedObject = hit;
                return true;
            }
        }
        return m_detectedObject.Get() != nullptr;
    }
    return true;
}

void DetectObjectBase::OnAbilityStopped() { m_detectedObject.Reset(); }

void DetectObjectBase::OnTriggerEnter(Engine::Collider& other)
{
    if (IsActive() || m_DetectionMode != ObjectDetectionMode::Trigger) {
        return;
    }
    Engine::SceneObject& object = other.GetSceneObject();
    // The layer number selects a mask bit: layer 5 tests bit 32, which the default mask leaves
    // clear, so that object is ignored.
    if ((m_DetectLayers & (1u << object.GetLayer())) == 0 || !ValidateObject(&object)) {
        return;
    }
    m_detectedObject = &object;
    OnTriggerDetected(object);
}

void DetectObjectBase::OnTriggerExit(Engine::Collider& other)
{
    if (!IsActive() || m_DetectionMode != ObjectDetectionMode::Trigger) {
        return;
    }
    Engine::SceneObject* detected = m_detectedObject.Get();
    if (!detected || &other.GetSceneObject() != detected) {
        return;
    }
    // The hook runs before the reset, so DetectedObject() still returns the object inside it.
    OnTriggerUndetected(*detected);
    m_detectedObject.Reset();
}

void DetectObjectBase::OnTriggerDetected(Engine::SceneObject& object) { m_detectedObject = &object; }

bool DetectObjectBase::ValidateObject(Engine::SceneObject* object)
{
    return object && object->IsActiveInHierarchy();
}

} // namespace Controller::Character::Abilities
