/*
 * Looks up a character's companion components once at creation, keeps handles to them and routes
 * their notices to this class's virtual hooks. Spawn and despawn notices come from the network
 * character's lists, death from an event on the scene object and revival from the health
 * component's own list. Initialize comes after creation, because it works through the handles
 * OnCreate filled. The placing and turning methods go through the locomotion parts when these
 * exist and cope with their absence.
 */
#include "src/character/BaseCharacter.h"

#include "src/character/CharacterSkin.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/locomotion/CharacterLocomotionHandler.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"
#include "src/core/ICharacterPart.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsBody.h"

namespace Controller::Character {

using Corekit::Bind;
using Corekit::EventHandler;

CharacterHealth* BaseCharacter::Health() const { return m_health.Get(); }
CharacterSkinHandler* BaseCharacter::SkinHandler() const { return m_skinHandler.Get(); }
CharacterLocomotion* BaseCharacter::Locomotion() const { return m_locomotion.Get(); }
CharacterLocomotionHandler* BaseCharacter::LocomotionHandler() const { return m_locomotionHandler.Get(); }
AnimatorMonitor* BaseCharacter::Monitor() const { return m_animatorMonitor.Get(); }
Abilities::CharacterAbilities* BaseCharacter::Abilities() const { return m_abilities.Get(); }

// The handle stores a plain component, so the interface is recovered by a cast on each call; an
// empty handle gives null.
Network::INetworkCharacter* BaseCharacter::NetworkCharacter() const
{
    return dynamic_cast<Network::INetworkCharacter*>(m_networkCharacter.Get());
}

void BaseCharacter::OnCreate()
{
    Engine::SceneObject& self = GetSceneObject();
    m_networkCharacter = self.GetComponentImplementing<Network::INetworkCharacter>();
    m_locomotion = self.GetComponent<CharacterLocomotion>();
    m_locomotionHandler = self.GetComponent<CharacterLocomotionHandler>();
    m_animatorMonitor = self.GetComponent<AnimatorMonitor>();
    m_abilities = self.GetComponent<Abilities::CharacterAbilities>();
    m_health = self.GetComponent<CharacterHealth>();
    m_skinHandler = self.GetComponent<CharacterSkinHandler>();
    m_part = self.GetComponentImplementing<Corekit::ICharacterPart>();
    // Has to follow the lookups, since Connect reads the network and health handles they fill.
    Connect(true);
}

void BaseCharacter::OnDestroy()
{
    Connect(false);
}

// Adds or removes the same set of hooks. The bindings are rebuilt from the same methods and object
// on every call, so Remove can match what an earlier Add registered. A hook added to one branch
// needs its counterpart in the other, or a notice could reach a destroyed character.
void BaseCharacter::Connect(bool connect)
{
    const auto spawned = Bind<&BaseCharacter::OnNetworkCharacterSpawned>(this);
    const auto willDespawn = Bind<&BaseCharacter::OnNetworkCharacterWillDespawn>(this);
    const auto despawned = Bind<&BaseCharacter::OnNetworkCharacterDespawned>(this);
    const auto death = Bind<&BaseCharacter::OnDeath>(this);
    const auto revive = Bind<&BaseCharacter::OnRevive>(this);
    const Corekit::EventScope scope(GetSceneObject());

    Network::INetworkCharacter* network = NetworkCharacter();
    CharacterHealth* health = m_health.Get();
    if (connect) {
        if (network) {
            // The network character may offer no list for a notice, so each one is checked before
            // use.
            if (auto* list = network->OnSpawned()) list->Add(spawned);
            if (auto* list = network->OnWillDespawn()) list->Add(willDespawn);
            if (auto* list = network->OnDespawned()) list->Add(despawned);
        }
        m_subscriptions.Add(scope, CharacterEvents::OnCharacterDeath, death);
        if (health) {
            health->OnReviveEvent.Add(revive);
        }
    } else {
        if (network) {
            if (auto* list = network->OnSpawned()) list->Remove(spawned);
            if (auto* list = network->OnWillDespawn()) list->Remove(willDespawn);
            if (auto* list = network->OnDespawned()) list->Remove(despawned);
        }
        m_subscriptions.Clear();
        if (health) {
            health->OnReviveEvent.Remove(revive);
        }
    }
}

void BaseCharacter::Initialize(int actorId)
{
    // The id and the flag are set before any companion is called, so code that runs inside those
    // calls, such as the spawn hook, already sees them.
    m_actorId = actorId;
    m_isInitialized = true;
    // The part goes before the network character, so its setup is done by the time
    // OnNetworkCharacterSpawned runs.
    if (auto* part = dynamic_cast<Corekit::ICharacterPart*>(m_part.Get())) {
        part->InitializeWithCharacter();
    }
    if (Network::INetworkCharacter* network = NetworkCharacter()) {
        // Only actor 0 passes true: actor 3, for example, is initialized as not owned by this
        // device.
        network->Initialize(actorId == 0);
    }
    if (CharacterSkinHandler* skins = m_skinHandler.Get()) {
        skins->Initialize();
    }
}

void BaseCharacter::OnRevive()
{
    // The capsule stands up where the (ragdoll) body came to rest.
    Engine::Animator* animator = GetSceneObject().GetComponent<Engine::Animator>();
    Engine::PhysicsBody* body = MovementBody();
    // Without an animator, a body or a mapped spine, the body stays where it is and the rest of
    // the revival still runs.
    if (animator && body) {
        if (Engine::Transform* spine = animator->GetBoneTransform(Engine::HumanBone::Spine)) {
            body->SetPosition(spine->GetPosition());
        }
    }
    if (CharacterSkinHandler* skins = m_skinHandler.Get()) {
        if (CharacterSkin* skin = skins->CurrentSkin()) {
            // Clears the offset the skin has from its parent, after the spine position has been
            // read and the body moved.
            skin->GetTransform().SetLocalPosition(Engine::Vec3(0.0f));
        }
    }
    // Raised last, so listeners find the body and the skin already in their new places.
    EventHandler::Execute(Corekit::EventScope(GetSceneObject()), CharacterEvents::OnCharacterRevive);
}

// When a locomotion exists its answer is final, even if it is null; the root's own body is looked
// up only without one.
Engine::PhysicsBody* BaseCharacter::MovementBody() const
{
    if (CharacterLocomotion* locomotion = m_locomotion.Get()) {
        return locomotion->PhysicsBody();
    }
    return GetSceneObject().GetComponent<Engine::PhysicsBody>();
}

void BaseCharacter::PlaceAt(const Engine::Vec3& position, const Engine::Quat& rotation)
{
    CharacterLocomotion* locomotion = m_locomotion.Get();
    Engine::PhysicsBody* body = MovementBody();
    // The pose goes to the locomotion's node when there is one, which need not be the root's
    // transform. Body and node both receive it, so neither is left holding the old pose.
    Engine::Transform& node = locomotion ? locomotion->GetTransform() : GetTransform();
    if (body) {
        body->SetRotation(rotation);
    }
    node.SetRotation(rotation);
    if (body) {
        body->SetPosition(position);
    }
    node.SetPosition(position);
}

// Only one of the two is turned directly: calling the locomotion alone while a handler exists
// would bypass the handler's own heading. With neither present the call does nothing.
void BaseCharacter::TurnTo(float yaw)
{
    if (CharacterLocomotionHandler* handler = m_locomotionHandler.Get()) {
        handler->Rotate(yaw);
    } else if (CharacterLocomotion* locomotion = m_locomotion.Get()) {
        locomotion->Rotate(yaw);
    }
}

} // namespace Controller::Character
