/*
 * Keeps one running hit-point total that starts at the maximum, falls with hits and rises with
 * healing. The long ApplyDamage overload and ImmediateDeath only package a hit; the DamageData
 * overload does the subtraction and calls Die when nothing is left. The new total is stored before
 * any sound or event, so listeners read the final value. OnCreate must run first: until then the
 * total is 0, and with the default m_MinHealth hits are ignored.
 */
#include "src/character/Health.h"

#include "src/character/EventNames.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Controller::Character {

using Corekit::EventHandler;

namespace {
// Hit point sums in a wider type: an authored or scripted extreme (a heal of INT_MAX, a huge
// negative hit) must not overflow.
int ClampToInt(std::int64_t value)
{
    // Clamping comes before the cast: 100 + 2147483647 becomes 2147483647 instead of wrapping to a
    // negative number.
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

void Health::OnCreate()
{
    m_networkCharacter = GetSceneObject().GetComponentImplementing<Network::INetworkCharacter>();
    m_healthMonitor = GetSceneObject().GetComponentImplementing<Network::INetworkHealthMonitor>();
    // Only this copy changes at run time; SetInvincible leaves the authored m_IsInvincible as it
    // was.
    m_invincibleNow = m_IsInvincible;
    m_currentHealth = m_MaxHealth;
}

void Health::ApplyDamage(int amount, const Engine::Vec3& position, const Engine::Vec3& direction, Engine::SceneObject* attacker,
                         Engine::Object* attackObject, Engine::Ref<Engine::Collider> hitCollider, bool /*notifyNetwork*/)
{
    DamageData damage;
    damage.SetDamage(amount, position, direction, attacker, attackObject, hitCollider, this);
    ApplyDamage(damage);
}

void Health::ApplyDamage(const DamageData& damageData)
{
    // The second test also stops a listener's nested hit from killing the character twice.
    if (m_invincibleNow || m_currentHealth <= m_MinHealth) {
        return;
    }
    int h = ClampToInt(std::int64_t{m_currentHealth} - damageData.Amount);
    // With m_MinHealth 10 and a total of 30, a hit of 25 gives 5, which is below 10 and so becomes
    // 0.
    if (h < m_MinHealth) {
        h = 0;
    }
    m_currentHealth = h;

    // Listeners may destroy this character; keep its scene object's handle for the raises.
    const Corekit::EventScope self(GetSceneObject());
    if (h > 0) {
        PlayClipSet(m_TakeDamageAudioClipSet);
    } else {
        Die(damageData);
    }
    EventHandler::Execute(self, CharacterEvents::OnCharacterDamage, damageData);
    if (const IDamageOriginator* originator = damageData.DamageOriginator()) {
        if (Engine::SceneObject* owner = originator->Owner()) {
            EventHandler::Execute(Corekit::EventScope(owner), CharacterEvents::OnCharacterOriginateDamage, damageData);
        }
    }
}

void Health::ImmediateDeath(const Engine::Vec3& position, const Engine::Vec3& direction, Engine::SceneObject* attacker,
                            Engine::Object* attackObject, Engine::Ref<Engine::Collider> hitCollider)
{
    // A total of 40 takes a hit of 40 and lands on 0, which leads to Die. Invincibility still
    // blocks it.
    ApplyDamage(m_currentHealth, position, direction, attacker, attackObject, hitCollider, true);
}

void Health::Die(const DamageData& damageData)
{
    auto* network = dynamic_cast<Network::INetworkCharacter*>(m_networkCharacter.Get());
    auto* monitor = dynamic_cast<Network::INetworkHealthMonitor*>(m_healthMonitor.Get());
    // Only the server reports the death to the monitor; the sound and events below run either way.
    if (network && network->IsServer() && monitor) {
        const IDamageOriginator* originator = damageData.DamageOriginator();
        monitor->Die(damageData.Position, damageData.Direction, originator ? originator->Owner() : nullptr);
    }
    PlayClipSet(m_DeathAudioClipSet);
    EventHandler::Execute(Corekit::EventScope(GetSceneObject()), CharacterEvents::OnCharacterDeath, damageData);
    EventHandler::Execute(CharacterEvents::OnCharacterDeathGlobal, damageData);
}

void Health::PlayClipSet(const Engine::AssetRef<Engine::AudioClipSet>& clipSet) const
{
    if (Engine::AudioSource* source = m_HealthAudioSource.Get(); source && clipSet) {
        Engine::PlayClipSet(*source, *clipSet);
    }
}

void Health::Heal(int amount, bool notifyNetwork)
{
    Heal(amount, &GetSceneObject(), nullptr, notifyNetwork);
}

void Health::Heal(int amount, Engine::SceneObject* healer, Engine::Object* healObject, bool /*notifyNetwork*/)
{
    if (m_invincibleNow) {
        return;
    }
    // With a maximum of 100, healing 90 by 25 gives 115 and stores 100.
    m_currentHealth = ClampToInt(std::min<std::int64_t>(std::int64_t{m_currentHealth} + amount, m_MaxHealth));
    // The requested amount, not what was actually added.
    EventHandler::Execute(Corekit::EventScope(GetSceneObject()),
                                                                      CharacterEvents::OnCharacterHeal, amount, healer,
                                                                      healObject);
}

void Health::Revive()
{
    // Set before the event, so its listeners already see full health.
    m_currentHealth = m_MaxHealth;
    OnReviveEvent.Invoke();
}

} // namespace Controller::Character
