#pragma once
// CapsuleColliderPositioner: grows and shrinks the character's body capsule when an ability
// changes its height ("OnHeightChangeAdjustHeight" (float) on the character, e.g. crouching),
// keeping the bottom of the capsule where it is. Sits on the capsule's scene object.
//
//   positioner.AdjustCapsuleColliderHeight(-0.6f);   // centre.y -= 0.3, height -= 0.6
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Engine {
class CapsuleCollider;
}

namespace Controller::Character {

class BaseCharacter;

class CapsuleColliderPositioner final : public Engine::Component {
public:
    void AdjustCapsuleColliderHeight(float amount);

    BaseCharacter* Character() const;

    void OnCreate() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::CapsuleCollider> m_CapsuleCollider;
    Engine::Ref<BaseCharacter> m_character;
    Engine::Ref<Engine::SceneObject> m_scope;   // the character's object, for the unsubscribe
    bool m_subscribed = false;
};

} // namespace Controller::Character
