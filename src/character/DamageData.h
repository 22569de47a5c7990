#pragma once
// DamageData: one hit, from the weapon that deals it, through the attacker's damage processor,
// to the target's health and every listener of the damage events.
//
//   DamageData hit;
//   hit.SetDamage(15, attackerPosition, rayDirection, &attacker, &weapon, hitCollider, &targetHealth);
//   if (auto* p = attacker.GetComponent<CharacterDamageProcessor>()) p->ProcessInitiatingDamage(hit);
//   targetHealth.ApplyDamage(hit);
//
// A value type: listeners get it by const reference and may keep a copy. The objects it names
// are handles, so a copy kept after a character is destroyed reads them as null.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Types.h"
#include "src/core/EventArg.h"

#include <fmt/format.h>

#include <optional>
#include <string>

namespace Engine {
class Collider;
}

namespace Controller::Character {

// Who dealt a hit: the attacking character's scene object, and the scene object of the thing
// that dealt it (the weapon).
class IDamageOriginator {
public:
    virtual ~IDamageOriginator() = default;
    virtual Engine::SceneObject* Owner() const = 0;
    virtual Engine::SceneObject* OriginatingSceneObject() const = 0;
};

class DefaultDamageOriginator final : public IDamageOriginator {
public:
    Engine::Ref<Engine::SceneObject> m_owner;
    Engine::Ref<Engine::SceneObject> m_originating;

    Engine::SceneObject* Owner() const override { return m_owner.Get(); }
    Engine::SceneObject* OriginatingSceneObject() const override { return m_originating.Get(); }
};

// What receives damage (a health).
class IDamageTarget {
public:
    virtual ~IDamageTarget() = default;
    virtual Engine::SceneObject* Owner() const = 0;
    virtual bool IsAlive() const = 0;
};

class DamageData {
public:
    int Amount = 0;                     // hit points to remove (damage processors change it)
    Engine::Vec3 Position{0.0f};        // where the damage came from (the attacker, for shots)
    Engine::Vec3 Direction{0.0f};       // direction of the hit (unit length for shots)
    Engine::Ref<Engine::Collider> HitCollider;
    // Where the ray struck, for shots (a ragdoll is pushed there); none for other damage.
    std::optional<Engine::Vec3> HitPoint;

    virtual ~DamageData() = default;

    // Fills the record. The originating scene object is attackerObject's own object when it is
    // a component, attackerObject itself when it is a scene object, else none.
    virtual void SetDamage(int amount, const Engine::Vec3& position, const Engine::Vec3& direction,
                           Engine::SceneObject* attacker, Engine::Object* attackerObject,
                           Engine::Ref<Engine::Collider> hitCollider, IDamageTarget* target);

    // Null when the record names no originator (damage built without SetDamage).
    const IDamageOriginator* DamageOriginator() const { return m_hasOriginator ? &m_originator : nullptr; }
    // The health that receives the damage; null once it is destroyed.
    IDamageTarget* DamageTarget() const;

    void SetOriginator(Engine::SceneObject* owner, Engine::SceneObject* originating);
    void SetTarget(IDamageTarget* target);

private:
    DefaultDamageOriginator m_originator;
    bool m_hasOriginator = false;
    Engine::Ref<Engine::Component> m_target;   // the component implementing IDamageTarget
};

// Lets the attacking character change its outgoing damage before it is applied.
class IDamageProcessor {
public:
    virtual ~IDamageProcessor() = default;
    virtual void ProcessInitiatingDamage(DamageData& damageData) = 0;
};

// Scales outgoing damage: Amount = ceil(Amount * m_InitiatingDamageMultiplier).
class CharacterDamageProcessor : public Engine::Component, public IDamageProcessor {
public:
    float m_InitiatingDamageMultiplier = 1.0f;

    void ProcessInitiatingDamage(DamageData& damageData) override;
};

} // namespace Controller::Character

// What a trace shows of a hit: the amount and who dealt and took it.
template <>
struct Corekit::EventArgTraits<Controller::Character::DamageData> {
    static Corekit::EventArg Make(const Controller::Character::DamageData& damage)
    {
        return Corekit::OpaqueArg{"DamageData", &damage, [](const void* p, std::string& out) {
                                      const auto& d = *static_cast<const Controller::Character::DamageData*>(p);
                                      auto appendName = [&out](const Engine::SceneObject* o) {
                                          if (o) {
                                              Corekit::AppendJsonString(o->GetName(), out);
                                          } else {
                                              out += "null";
                                          }
                                      };
                                      fmt::format_to(std::back_inserter(out), "{{\"type\":\"DamageData\",\"amount\":{},\"attacker\":", d.Amount);
                                      const auto* originator = d.DamageOriginator();
                                      appendName(originator ? originator->Owner() : nullptr);
                                      out += ",\"target\":";
                                      const auto* target = d.DamageTarget();
                                      appendName(target ? target->Owner() : nullptr);
                                      out += '}';
                                  }};
    }
};
