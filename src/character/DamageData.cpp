#include "src/character/DamageData.h"

#include <cmath>
#include <limits>

namespace Controller::Character {

void DamageData::SetDamage(int amount, const Engine::Vec3& position, const Engine::Vec3& direction,
                           Engine::SceneObject* attacker, Engine::Object* attackerObject,
                           Engine::Ref<Engine::Collider> hitCollider, IDamageTarget* target)
{
    Engine::SceneObject* originating = nullptr;
    if (auto* component = dynamic_cast<Engine::Component*>(attackerObject)) {
        originating = &component->GetSceneObject();
    } else if (auto* object = dynamic_cast<Engine::SceneObject*>(attackerObject)) {
        originating = object;
    }
    SetOriginator(attacker, originating);
    Amount = amount;
    Position = position;
    Direction = direction;
    HitCollider = hitCollider;
    HitPoint.reset();   // a shot sets it after filling the record
    SetTarget(target);
}

void DamageData::SetOriginator(Engine::SceneObject* owner, Engine::SceneObject* originating)
{
    m_originator.m_owner = owner;
    m_originator.m_originating = originating;
    m_hasOriginator = true;
}

void DamageData::SetTarget(IDamageTarget* target)
{
    m_target = dynamic_cast<Engine::Component*>(target);
}

IDamageTarget* DamageData::DamageTarget() const
{
    return dynamic_cast<IDamageTarget*>(m_target.Get());
}

void CharacterDamageProcessor::ProcessInitiatingDamage(DamageData& damageData)
{
    // Single precision on purpose: 10 x 1.1 must stay 11, not round up to 12.
    const float scaled = std::ceil(static_cast<float>(damageData.Amount) * m_InitiatingDamageMultiplier);
    // An extreme multiplier saturates instead of wrapping (the cast of an out-of-range float is
    // undefined); a NaN one deals nothing.
    constexpr float IntLimit = 2147483648.0f;   // 2^31, exactly representable
    if (std::isnan(scaled)) {
        damageData.Amount = 0;
    } else if (scaled >= IntLimit) {
        damageData.Amount = std::numeric_limits<int>::max();
    } else if (scaled < -IntLimit) {
        damageData.Amount = std::numeric_limits<int>::min();
    } else {
        damageData.Amount = static_cast<int>(scaled);
    }
}

} // namespace Controller::Character
