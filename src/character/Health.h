#pragma once
// Health: a character's hit points; the only place where damage, death, healing and revival
// happen.
//
//   health.ApplyDamage(hit);        // raises OnCharacterDamage (and the death events on a kill)
//   health.Heal(25, false);
//   health.Revive();                // full health, then OnReviveEvent
//
// Rules:
// - Alive while CurrentHealth > m_MinHealth. A hit that would go below m_MinHealth leaves 0.
// - A killing hit raises, in this order: OnCharacterDeath (on the character),
//   OnCharacterDeathGlobal, OnCharacterDamage, and OnCharacterOriginateDamage on the attacker
//   when the hit names one that still exists. A surviving hit raises the last two only.
// - Hits on a dead character, and damage or healing while invincible, change nothing and raise
//   nothing. Healing a dead character is not refused; only Revive brings it back.
// - The notifyNetwork flags are accepted for a networked layer and have no effect here.
#include "src/character/DamageData.h"

#include "engine/audio/AudioClipSet.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Listeners.h"

namespace Controller::Network {
class INetworkCharacter;
class INetworkHealthMonitor;
}

namespace Controller::Character {

class Health : public Engine::Component, public IDamageTarget {
public:
    int m_MinHealth = 0;
    int m_MaxHealth = 100;
    bool m_IsInvincible = false;
    // Played on the health's source: a surviving hit, and death (either may be left out).
    Engine::AssetRef<Engine::AudioClipSet> m_TakeDamageAudioClipSet;
    Engine::AssetRef<Engine::AudioClipSet> m_DeathAudioClipSet;
    Engine::Ref<Engine::AudioSource> m_HealthAudioSource;

    Engine::Listeners<> OnReviveEvent;

    int CurrentHealth() const { return m_currentHealth; }
    int MinHealth() const { return m_MinHealth; }
    int MaxHealth() const { return m_MaxHealth; }
    bool IsInvincible() const { return m_invincibleNow; }
    void SetInvincible(bool invincible) { m_invincibleNow = invincible; }

    // IDamageTarget
    Engine::SceneObject* Owner() const override { return &GetSceneObject(); }
    bool IsAlive() const override { return m_MinHealth < m_currentHealth; }

    virtual void ApplyDamage(int amount, const Engine::Vec3& position, const Engine::Vec3& direction,
                             Engine::SceneObject* attacker, Engine::Object* attackObject,
                             Engine::Ref<Engine::Collider> hitCollider, bool notifyNetwork);
    virtual void ApplyDamage(const DamageData& damageData);
    virtual void Heal(int amount, bool notifyNetwork);
    virtual void Heal(int amount, Engine::SceneObject* healer, Engine::Object* healObject, bool notifyNetwork);
    // A hit of the whole remaining health.
    virtual void ImmediateDeath(const Engine::Vec3& position, const Engine::Vec3& direction, Engine::SceneObject* attacker,
                                Engine::Object* attackObject, Engine::Ref<Engine::Collider> hitCollider);
    virtual void Die(const DamageData& damageData);
    virtual void Revive();

    void OnCreate() override;

private:
    // A clip set plays only when both it and the source are there.
    void PlayClipSet(const Engine::AssetRef<Engine::AudioClipSet>& clipSet) const;

    int m_currentHealth = 0;
    bool m_invincibleNow = false;
    Engine::Ref<Engine::Component> m_networkCharacter;
    Engine::Ref<Engine::Component> m_healthMonitor;
};

// The character's health component.
class CharacterHealth : public Health {};

} // namespace Controller::Character
