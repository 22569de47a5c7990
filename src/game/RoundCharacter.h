#pragma once
// RoundCharacter: binds a character to the round-based team mode. It holds the character's
// team membership and skin, names it, heals it to full when the characters are respawned for a
// round ("OnCharactersRespawned") and despawns it when the match ends ("OnMatchEnded").
//
//   roundCharacter.SetSkin(skinData);    // clones the skin's model onto the character
#include "src/core/Subscriptions.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Controller::Character {
class BaseCharacter;
}

namespace Game {

class SkinData;
class TeamMember;

class RoundCharacter : public Engine::Component {
public:
    Controller::Character::BaseCharacter* Character() const;
    Game::TeamMember* TeamMember() const;
    // The skin last applied, or null.
    const Game::SkinData* SkinData() const { return m_skinData; }

    // Clones the skin's model and mounts it (the previous model stays where it is). A null
    // skin, or one without a model, is refused with a log line.
    void SetSkin(const Game::SkinData* skinData);

    void OnMatchEnded();
    void OnCharactersRespawned();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    Engine::Ref<Controller::Character::BaseCharacter> m_character;
    Engine::Ref<Game::TeamMember> m_teamMember;
    const Game::SkinData* m_skinData = nullptr;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Game
