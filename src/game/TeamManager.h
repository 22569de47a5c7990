#pragma once
// TeamManager: deals a match's characters into the mode's teams at random (the player too),
// dresses them in their team's skins, and places every team at its spawn area of the current
// map: at match start (then "OnMatchStarted"), after every round's pause ("OnRoundFinished")
// and when the match is decided ("OnGameFinished"); each placement revives the dead and ends
// with "OnCharactersRespawned". It switches the player's input off while the match is paused.
//
//   for (const auto& team : TeamManager::Instance()->CharacterMap()) { team.team; team.characters; }
//
// Each team's array has one slot per team position; a slot is null when its character has no
// RoundCharacter. Placement puts a team's members on distinct random points of its area (on
// the ground below each point); a team with fewer points than members logs
// "Not enough spawn points for team <name>" and leaves the rest where they are.
#include "src/core/Singleton.h"
#include "src/core/Subscriptions.h"
#include "src/game/NetworkManager.h"
#include "src/game/GameFinish.h"
#include "src/game/RoundCharacter.h"
#include "src/game/TeamData.h"

#include "engine/core/Handle.h"

#include <memory>
#include <vector>

namespace Game {

class Map;
class SpawnPoint;
class RoundModeData;
struct Round;

struct TeamCharacters {
    const TeamData* team = nullptr;
    std::vector<Engine::Ref<RoundCharacter>> characters;
};

class TeamManager final : public Corekit::Singleton<TeamManager> {
public:
    const std::vector<TeamCharacters>& CharacterMap() const { return m_characterMap; }
    // The team's array, or null when the team has none.
    const std::vector<Engine::Ref<RoundCharacter>>* GetTeamCharacters(const TeamData* team) const;

    // Deals `characters` into the mode's teams at random and gives each its team's skin (the
    // player its saved one). Replaces the character map.
    void BuildTeams(const RoundModeData& mode, const Controller::Network::CharacterArray& characters);
    // Revives and places every character, then raises "OnCharactersRespawned".
    void Respawn();

    void OnCharactersSpawned();
    void OnRoundFinished(const std::shared_ptr<Round>& round);
    void OnGameFinished(GameFinish outcome);
    void OnMatchPaused(bool paused);

    void OnCreate() override;
    void OnDestroy() override;

private:
    void PlaceTeams(Map& map);

    std::vector<TeamCharacters> m_characterMap;
    std::vector<Engine::Ref<SpawnPoint>> m_freeSpawns;   // PlaceTeams' scratch: keeps its room across rounds
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Game
