/*
 * Gives a character a viewpoint taken from a transform. Creation subscribes to the network spawn
 * list, when there is one, and to skin changes on its own object; destruction undoes both. A skin
 * change picks the look transform if none is set. Spawning as the owner marks the component as
 * leaving and destroys it, and from then on the skin handler does nothing.
 */
#include "src/character/input/LocalLookSource.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Controller::Character {

using Corekit::Bind;
using Corekit::EventHandler;

Engine::SceneObject* LocalLookSource::SourceObject() const { return &GetSceneObject(); }

Engine::Transform& LocalLookSource::LookTransform() const
{
    Engine::Transform* look = m_LookTransform.Get();
    // Until a look transform is set, or once it has been destroyed, the component's own transform
    // stands in, so a position and direction can be asked for at any time.
    return look ? *look : GetTransform();
}

// The offset is added in world axes: a transform at (2, 1, 3) with offset (0, 1, 0) gives (2, 2,
// 3) however it is turned.
Engine::Vec3 LocalLookSource::GetLookPosition() const { return LookTransform().GetPosition() + m_PositionOffset; }

Engine::Vec3 LocalLookSource::GetLookDirection() const { return LookTransform().Forward(); }

void LocalLookSource::OnCreate()
{
    Engine::SceneObject& self = GetSceneObject();
    m_networkCharacter = self.GetComponentImplementing<Network::INetworkCharacter>();
    Connect(true);
}

void LocalLookSource::OnDestroy() { Connect(false); }

void LocalLookSource::Connect(bool connect)
{
    const auto spawned = Bind<&LocalLookSource::OnSpawned>(this);
    const auto skinChanged = Bind<&LocalLookSource::OnCharacterSkinChanged>(this);
    const Corekit::EventScope scope(GetSceneObject());
    // The reference is held as a plain component, so the interface has to be recovered with a
    // cast; without a network component the result is null and only the skin subscription is made.
    auto* network = dynamic_cast<Network::INetworkCharacter*>(m_networkCharacter.Get());
    auto* list = network ? network->OnSpawned() : nullptr;
    if (connect) {
        if (list) list->Add(spawned);
        m_subscriptions.Add(scope, CharacterEvents::OnCharacterSkinChanged, skinChanged);
    } else {
        // Removal relies on the delegate being built from the same method and object as the one
        // added.
        if (list) list->Remove(spawned);
        m_subscriptions.Clear();
    }
}

void LocalLookSource::OnSpawned()
{
    const auto* network = dynamic_cast<Network::INetworkCharacter*>(m_networkCharacter.Get());
    if (network && network->IsOwner()) {
        // The local player looks through the camera.
        m_leaving = true;
        if (Engine::World* world = Engine::World::TryCurrent()) {
            world->Destroy(*this);
        }
    }
}

void LocalLookSource::OnCharacterSkinChanged(CharacterSkin* /*skin*/)
{
    if (m_leaving) {
        return;   // announcing now would displace the camera until the end of the frame, then nothing
    }
    // An authored transform is kept. The chest is looked up only for a humanoid animator, and the
    // root is used when no chest is found.
    if (!m_LookTransform) {
        const Engine::Animator* animator = GetSceneObject().GetComponent<Engine::Animator>();
        Engine::Transform* chest =
            animator && animator->IsHuman() ? animator->GetBoneTransform(Engine::HumanBone::Chest) : nullptr;
        m_LookTransform = chest ? chest : &GetTransform();
    }
    EventHandler::Execute(Corekit::EventScope(GetSceneObject()), CharacterEvents::OnCharacterAttachLookSource,
                                        this);
}

} // namespace Controller::Character
