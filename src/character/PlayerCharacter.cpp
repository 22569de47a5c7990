/*
 * Ties a character to its input component, the camera rig and one shared reference to the local
 * player. Initialize runs the base setup, applies the stored input switch and then claims the
 * reference, while the spawn and despawn hooks attach and detach the camera. The claim and both
 * hooks test IsOwner, so a character owned elsewhere leaves the reference and the camera alone.
 */
#include "src/character/PlayerCharacter.h"

#include "src/character/CameraRig.h"
#include "src/character/EventNames.h"
#include "src/character/input/PlayerInput.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

namespace Controller::Character {

namespace {
Engine::Ref<PlayerCharacter> g_local;
}

PlayerCharacter* PlayerCharacter::Local() { return g_local.Get(); }
void PlayerCharacter::ResetLocal() { g_local.Reset(); }

void PlayerCharacter::Initialize(int actorId)
{
    BaseCharacter::Initialize(actorId);
    m_input = GetSceneObject().GetComponent<PlayerInput>();
    if (PlayerInput* input = m_input.Get()) {
        // SetInputEnabled may have been called before Initialize, so the remembered choice is
        // applied here.
        input->SetPaused(!m_inputEnabled);
    }
    if (Network::INetworkCharacter* network = NetworkCharacter(); network && network->IsOwner()) {
        g_local = this;
    }
}

PlayerInput* PlayerCharacter::Input() const { return m_input.Get(); }

void PlayerCharacter::SetInputEnabled(bool enabled)
{
    m_inputEnabled = enabled;
    // Before Initialize m_input is empty; the component is then looked up for this call only and
    // not cached.
    if (PlayerInput* input = m_input ? m_input.Get() : GetSceneObject().GetComponent<PlayerInput>()) {
        input->SetPaused(!enabled);
    }
}

void PlayerCharacter::OnNetworkCharacterSpawned()
{
    Network::INetworkCharacter* network = NetworkCharacter();
    if (!network || !network->IsOwner()) {
        return;
    }
    SetupCamera();
    Corekit::EventHandler::Execute(CharacterEvents::OnLocalCharacterSpawned, this);
}

void PlayerCharacter::OnNetworkCharacterWillDespawn()
{
    Network::INetworkCharacter* network = NetworkCharacter();
    if (network && network->IsOwner()) {
        if (ICameraRig* rig = ICameraRig::Current()) {
            rig->AttachCharacter(nullptr);
        }
    }
}

void PlayerCharacter::SetupCamera()
{
    if (ICameraRig* rig = ICameraRig::Current()) {
        rig->AttachCharacter(this);
        rig->SetFirstPersonView(rig->IsFirstPersonSaved());
    }
}

} // namespace Controller::Character
