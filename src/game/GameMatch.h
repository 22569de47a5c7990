#pragma once
// GameMatch: one match, owned by the game manager. It clones its mode from the mode data the
// description names, starts spawning the characters (on the game manager, one per frame), and
// follows "OnMatchPaused".
//
//   match->IsActive();                 // false while spawning and while paused
//   match->GetCharacter(3);            // by actor id
//   RoundMode* mode; if (match->TryGetMode(mode)) ...
//
// When every character exists it stores them, invokes OnCharactersSpawned and only then becomes
// active, so the reactions to it (teams, "OnMatchStarted") run on an inactive match.
#include "src/core/Subscriptions.h"
#include "src/game/NetworkManager.h"

#include "engine/core/Handle.h"
#include "engine/core/Listeners.h"
#include "engine/core/Routine.h"

namespace Controller::Character {
class PlayerCharacter;
}

namespace Game {

class BaseMode;
class BaseModeData;

class GameMatch {
public:
    // Builds the match for the description; spawning starts on `host` (its first character is
    // created before this returns).
    GameMatch(const Controller::Network::NetworkMatch& description, Engine::Component& host);
    ~GameMatch();
    GameMatch(const GameMatch&) = delete;
    GameMatch& operator=(const GameMatch&) = delete;

    BaseMode* Mode() const;
    // Empty until spawning completes; then one per actor, in actor order.
    const Controller::Network::CharacterArray& Characters() const { return m_characters; }
    bool IsActive() const { return m_isActive; }
    Engine::Listeners<> OnCharactersSpawned;

    // Destroys the mode's scene object (at the end of the frame).
    void Clear();
    template <typename T>
    bool TryGetMode(T*& mode) const
    {
        mode = dynamic_cast<T*>(Mode());
        return mode != nullptr;
    }
    Controller::Character::PlayerCharacter* LocalPlayer() const;
    Controller::Character::BaseCharacter* GetCharacter(int actorId) const;

    void OnMatchPaused(bool paused) { m_isActive = !paused; }
    void OnSpawned(const Controller::Network::CharacterArray& characters);

private:
    Engine::Ref<BaseMode> m_mode;
    Controller::Network::CharacterArray m_characters;
    Engine::RoutineHandle m_spawning;
    bool m_isActive = false;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Game
