#pragma once
// CapsuleColliderPositioner: grows and shrinks the character's body capsule when an ability
// changes its height ("OnHeightChangeAdjustHeight" (float) on the character, e.g. crouching),
// keeping the bottom of the capsule where it is. Sits on the capsule's scene object.
//
//   positioner.AdjustCapsuleColliderHeight(-0.6f);   // centre.y -= 0.3, height -= 0.6
#include "src/core/Subscriptions.h"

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
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Character
