#pragma once
// BaseCharacter: the hub of a fighter's scene object (the player and every bot). On creation it
// finds its companion components and offers them to everyone else; it turns the match layer's
// spawn and despawn notices into virtual hooks, and death and revival into character events.
//
//   character.Initialize(actorId);          // once, by the spawner: inventory, owner flag, skin
//   character.Health()->ApplyDamage(hit);
//   character.PlaceAt(point, rotation);     // spawning and respawning
//
// Companions found on the same scene object at creation: NetworkCharacter (any
// INetworkCharacter), CharacterLocomotion, CharacterLocomotionHandler, AnimatorMonitor,
// CharacterAbilities, CharacterSkinHandler, CharacterHealth, and a Corekit::ICharacterPart
// (the inventory, found by interface: items are not the character's to see). The item handler
// lives in a module above the character and announces itself (AttachItemHandler) when it is
// created; ItemHandler() is a template so that only its callers need the handler's type. The
// hands' IK (CharacterIK()) is reached the same way.
#include "src/character/DamageData.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"

#include <string>

namespace Engine {
class PhysicsBody;
}
namespace Controller::Network {
class INetworkCharacter;
}
namespace Controller::Items {
class CharacterIK;
class CharacterItemHandler;
}

namespace Controller::Character {

class AnimatorMonitor;
class CharacterHealth;
class CharacterLocomotion;
class CharacterLocomotionHandler;
class CharacterSkinHandler;
namespace Abilities {
class CharacterAbilities;
}

class BaseCharacter : public Engine::Component {
public:
    int ActorId() const { return m_actorId; }
    bool IsInitialized() const { return m_isInitialized; }

    const std::string& Nickname() const { return m_nickname; }
    void SetNickname(std::string nickname) { m_nickname = std::move(nickname); }

    // Companions (null when the template lacks one).
    CharacterHealth* Health() const;
    CharacterSkinHandler* SkinHandler() const;
    Network::INetworkCharacter* NetworkCharacter() const;
    CharacterLocomotion* Locomotion() const;
    CharacterLocomotionHandler* LocomotionHandler() const;
    AnimatorMonitor* Monitor() const;
    Abilities::CharacterAbilities* Abilities() const;
    template <typename Handler = Items::CharacterItemHandler>
    Handler* ItemHandler() const
    {
        return static_cast<Handler*>(m_itemHandler.Get());
    }
    // Called by the item handler on its creation (null: it is going away).
    void AttachItemHandler(Engine::Component* handler) { m_itemHandler = Engine::Ref<Engine::Component>(handler); }
    // The hands' IK (an Items::CharacterIK, announced the same way), or null.
    template <typename IK = Items::CharacterIK>
    IK* CharacterIK() const
    {
        return static_cast<IK*>(m_characterIK.Get());
    }
    void AttachCharacterIK(Engine::Component* ik) { m_characterIK = Engine::Ref<Engine::Component>(ik); }

    // Called once by the spawner after the character was created, placed and turned: stores the
    // actor id, initialises the character part (the inventory fills itself), tells the network
    // character whether this device owns it (actor 0; its OnSpawned runs inside this call) and
    // adopts a skin already in place.
    virtual void Initialize(int actorId);
    virtual void OnNetworkCharacterSpawned() {}
    virtual void OnNetworkCharacterWillDespawn() {}
    virtual void OnNetworkCharacterDespawned() {}
    virtual void OnDeath(const DamageData& /*damageData*/) {}
    // Health revived: the capsule goes where the body lies, the skin back onto it, and
    // "OnCharacterRevive" is raised on the character.
    virtual void OnRevive();

    // Puts the character at a world pose: the rotation of its physics body, then of its
    // locomotion's node, then the body's position, then the node's (the order respawning uses).
    void PlaceAt(const Engine::Vec3& position, const Engine::Quat& rotation);
    // Turns the character's movement to a yaw in degrees: the locomotion handler's Rotate (its
    // heading and the locomotion's at once), or the locomotion's Rotate without a handler.
    void TurnTo(float yaw);

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Connect(bool connect);
    // The body that carries the capsule: the locomotion's, or the root's without a locomotion.
    Engine::PhysicsBody* MovementBody() const;

    int m_actorId = 0;
    bool m_isInitialized = false;
    std::string m_nickname;
    Engine::Ref<Engine::Component> m_networkCharacter;
    Engine::Ref<CharacterHealth> m_health;
    Engine::Ref<CharacterLocomotion> m_locomotion;
    Engine::Ref<CharacterLocomotionHandler> m_locomotionHandler;
    Engine::Ref<AnimatorMonitor> m_animatorMonitor;
    Engine::Ref<Abilities::CharacterAbilities> m_abilities;
    Engine::Ref<CharacterSkinHandler> m_skinHandler;
    Engine::Ref<Engine::Component> m_part;   // a Corekit::ICharacterPart (the inventory)
    Engine::Ref<Engine::Component> m_itemHandler;   // an Items::CharacterItemHandler
    Engine::Ref<Engine::Component> m_characterIK;   // an Items::CharacterIK
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Character
