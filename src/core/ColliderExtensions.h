#pragma once
// ColliderExtensions: what a ray or overlap hit belongs to. Shootable weapons find the health
// of what they hit with it.
//
//   Health* health = nullptr;
//   if (ColliderExtensions::TryGetColliderHealth(*hit.collider, health)) health->Damage(...);
//
// The component is looked for on the scene object of the collider's physics body when it has
// one (a character's limb colliders hang below the body), otherwise on the collider's own object.
// The health type belongs to the character code; any component type works.
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

namespace Controller::Utils {

struct ColliderExtensions {
    template <typename T>
    static bool TryGetColliderComponent(const Engine::Collider& collider, T*& out)
    {
        const Engine::PhysicsBody* body = collider.GetAttachedBody();
        const Engine::SceneObject& owner = body ? body->GetSceneObject() : collider.GetSceneObject();
        out = owner.GetComponent<T>();
        return out != nullptr;
    }

    template <typename THealth>
    static bool TryGetColliderHealth(const Engine::Collider& collider, THealth*& health)
    {
        return TryGetColliderComponent(collider, health);
    }
};

} // namespace Controller::Utils
