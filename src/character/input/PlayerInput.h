#pragma once
// PlayerInput: the player character's named axes and buttons over the platform input
// (keyboard, mouse, gamepad; Engine::Input). It is also the character's input bridge for the
// abilities' input pass. A dead or paused player reads nothing: the component is enabled only
// while the character lives ("OnCharacterDeath" / "OnCharacterRevive") and the match is not
// paused (SetPaused, from the team manager's "OnMatchPaused"); while disabled every query
// answers 0 / false. A revival during a pause (the respawn between rounds) stays silent until
// the pause ends.
//
//   PlayerInput* input = player.GetComponent<PlayerInput>();   // or the touch subclass
//   input->GetAxisRaw("Horizontal");
//
// TouchControlsInput reads the touch controls (same names). The touch reading wins while it is
// non-zero (a button: while it is held or changes); otherwise the platform reading counts, so
// one player template serves a phone and a desktop window alike.
#include "src/character/DamageData.h"
#include "src/character/input/IPlayerInput.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"

namespace Controller::Character {

class PlayerInput : public Engine::Component, public IPlayerInput, public Network::INetworkInputBridge {
public:
    float GetAxisRaw(std::string_view name) override;
    bool GetButton(std::string_view name) override;
    bool GetButtonDown(std::string_view name) override;
    bool GetButtonUp(std::string_view name) override;

    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }

    void OnCreate() override;
    void OnDestroy() override;

protected:
    virtual bool GetButtonInternal(std::string_view name);
    virtual bool GetButtonDownInternal(std::string_view name);
    virtual bool GetButtonUpInternal(std::string_view name);
    virtual float GetAxisRawInternal(std::string_view name);
    virtual void OnDeath(const DamageData& damageData);
    virtual void OnRevive();

private:
    void Refresh() { SetEnabled(!m_dead && !m_paused); }

    bool m_dead = false;
    bool m_paused = false;
    Corekit::Subscriptions m_subscriptions;
};

class TouchControlsInput final : public PlayerInput {
protected:
    bool GetButtonInternal(std::string_view name) override;
    bool GetButtonDownInternal(std::string_view name) override;
    bool GetButtonUpInternal(std::string_view name) override;
    float GetAxisRawInternal(std::string_view name) override;
};

} // namespace Controller::Character
