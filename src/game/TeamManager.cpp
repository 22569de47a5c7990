/*
 * Turns the spawned characters of a match into teams and puts them on the map. The spawn event
 * deals characters and skins into the character map, which placement then reads at match start,
 * after each round and at the game's end. Dealing happens once per spawn event, so later respawns
 * keep teams and skins and only draw new spawn points. The handlers are subscribed in OnCreate and
 * dropped in OnDestroy.
 */
#include "src/game/TeamManager.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CameraRig.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/core/EventHandler.h"
#include "src/core/Random.h"
#include "src/game/GameManager.h"
#include "src/game/Grounding.h"
#include "src/game/MapManager.h"
#include "src/game/RoundMode.h"
#include "src/game/SkinData.h"
#include "src/game/TeamSpawnData.h"

#include "engine/data/Quoted.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace Game {

using Controller::Events;
using Controller::RoundEvents;
using Controller::Character::BaseCharacter;
using Controller::Character::ICameraRig;
using Controller::Character::PlayerCharacter;
using Corekit::Bind;
using Corekit::EventHandler;
using Corekit::Random;

void TeamManager::OnCreate()
{
    Singleton::OnCreate();
    m_subscriptions.Add(Events::OnCharactersSpawned, Bind<&TeamManager::OnCharactersSpawned>(this));
    m_subscriptions.Add(RoundEvents::OnRoundFinished, Bind<&TeamManager::OnRoundFinished>(this));
    m_subscriptions.Add(Events::OnGameFinished, Bind<&TeamManager::OnGameFinished>(this));
    m_subscriptions.Add(Events::OnMatchPaused, Bind<&TeamManager::OnMatchPaused>(this));
}

void TeamManager::OnDestroy()
{
    Singleton::OnDestroy();
    m_subscriptions.Clear();
}

const std::vector<Engine::Ref<RoundCharacter>>* TeamManager::GetTeamCharacters(const TeamData* team) const
{
    for (const TeamCharacters& entry : m_characterMap) {
        if (entry.team == team) {
            return &entry.characters;
        }
    }
    return nullptr;
}

void TeamManager::OnCharactersSpawned()
{
    GameManager* game = GameManager::Instance();
    const RoundModeData* mode = game ? game->ModeData() : nullptr;
    GameMatch* match = game ? game->CurrentMatch() : nullptr;
    if (!mode || !match) {
        Engine::Log::Error("TeamManager: no match or no round-mode data to build the teams from");
        // Drops the previous match's teams, so later respawns cannot place characters from an
        // outdated map. Returning here also means that OnMatchStarted is not raised.
        m_characterMap.clear();
        return;
    }
    BuildTeams(*mode, match->Characters());
    // Placement comes before the start event, so listeners to OnMatchStarted find the teams
    // already built and the placement pass done. OnCharactersRespawned is therefore heard first.
    Respawn();
    EventHandler::Execute(Events::OnMatchStarted);
}

void TeamManager::BuildTeams(const RoundModeData& mode, const Controller::Network::CharacterArray& characters)
{
    m_characterMap.clear();
    // A working list of live characters. Removing each one as it is drawn keeps a character from
    // landing in two teams.
    std::vector<BaseCharacter*> unassigned;
    for (const auto& ref : characters) {
        if (BaseCharacter* c = ref.Get()) {
            unassigned.push_back(c);
        }
    }
    SkinManager* skinManager = SkinManager::Instance();
    PlayerCharacter* local = PlayerCharacter::Local();
    const int teamSize = std::max(mode.TeamSize(), 0);

    for (const TeamData* team : mode.Teams()) {
        const std::vector<const SkinData*>* teamSkins = skinManager ? skinManager->GetTeamSkins(team) : nullptr;
        // A copy, because drawn skins are removed from it while the manager's catalogue must stay
        // whole.
        std::vector<const SkinData*> pool = teamSkins ? *teamSkins : std::vector<const SkinData*>{};

        for (int j = 0; j < teamSize; ++j) {
            if (unassigned.empty()) {
                Engine::Log::Error("TeamManager: fewer characters than team places (team {} place {})", team->DisplayName(), j);
                // Leaves only this team's loop. With 5 characters and two teams of 3, the first
                // team is filled, the second gets 2 and the error names place 2. Any further team
                // would log at place 0.
                break;
            }
            // The result indexes the list directly, so the upper bound has to be exclusive.
            const int pick = Random::RangeInt(0, static_cast<int>(unassigned.size()));
            BaseCharacter* character = unassigned[static_cast<std::size_t>(pick)];
            unassigned.erase(unassigned.begin() + pick);

            if (auto* member = character->GetSceneObject().GetComponent<TeamMember>()) {
                member->SetTeam(team);
            }
            RoundCharacter* roundCharacter = character->GetSceneObject().GetComponent<RoundCharacter>();
            if (!roundCharacter) {
                // The character already belongs to the team and uses up place j, but its slot
                // stays null and it is given no skin.
                continue;
            }

            const SkinData* skin = nullptr;
            // The local player's skin is not taken out of the pool, so a bot on the same team may
            // wear it too.
            if (character == local) {
                skin = skinManager ? skinManager->GetPlayerSkinData(team) : nullptr;
            } else if (!pool.empty()) {
                const int s = Random::RangeInt(0, static_cast<int>(pool.size()));
                skin = pool[static_cast<std::size_t>(s)];
                pool.erase(pool.begin() + s);
                // Refilled as soon as the last skin is drawn. With 3 skins and 4 bots, the first
                // three bots differ and the fourth draws from the full set again.
                if (pool.empty() && teamSkins) {
                    pool = *teamSkins;   // bots repeat a skin only once every one was worn
                }
            }
            roundCharacter->SetSkin(skin);

            auto entry = std::find_if(m_characterMap.begin(), m_characterMap.end(),
                                      [team](const TeamCharacters& e) { return e.team == team; });
            // The entry is made for the first member that has a RoundCharacter, with all its slots
            // at once, so index j is valid even after skipped places. In a team of 3 whose place 0
            // was skipped, the entry appears at j = 1 and slot 0 remains null. A team with no such
            // member gets no entry, and GetTeamCharacters returns null for it.
            if (entry == m_characterMap.end()) {
                m_characterMap.push_back(
                    TeamCharacters{team, std::vector<Engine::Ref<RoundCharacter>>(static_cast<std::size_t>(teamSize))});
                entry = m_characterMap.end() - 1;
            }
            entry->characters[static_cast<std::size_t>(j)] = roundCharacter;
        }
    }
}

void TeamManager::Respawn()
{
    MapManager* maps = MapManager::Instance();
    Map* map = maps ? maps->CurrentMap() : nullptr;
    if (map) {
        PlaceTeams(*map);
    } else {
        // Name what was tried: the map asset and its scene are where an author looks first.
        const MapData* tried = maps ? maps->CurrentMapData() : nullptr;
        if (tried) {
            Engine::Log::Error("TeamManager: no map is loaded (map asset {}, scene {}); nobody is placed",
                               Engine::Quoted(tried->GetAssetPath()), Engine::Quoted(tried->SceneName()));
        } else {
            Engine::Log::Error("TeamManager: no map is loaded (no map asset was chosen); nobody is placed");
        }
    }
    // Raised even when no map was loaded, so hearing this event does not prove that anybody was
    // moved.
    EventHandler::Execute(RoundEvents::OnCharactersRespawned);
}

void TeamManager::PlaceTeams(Map& map)
{
    PlayerCharacter* local = PlayerCharacter::Local();
    ICameraRig* rig = ICameraRig::Current();

    for (const TeamCharacters& entry : m_characterMap) {
        TeamSpawnData* area = map.GetTeamSpawnData(entry.team);
        if (!area) {
            Engine::Log::Error("This map has no spawn area for team {}", entry.team->DisplayName());
            // Only this team is skipped; the others are still placed.
            continue;
        }
        std::vector<Engine::Ref<SpawnPoint>>& free = m_freeSpawns;
        const std::vector<Engine::Ref<SpawnPoint>>& points = area->SpawnPoints();
        // Copies the area's points so that drawing can erase them without touching the area's own
        // list, which the next placement needs in full.
        free.assign(points.begin(), points.end());
        // Empty handles go first because a drawn point is dereferenced below without a check.
        std::erase_if(free, [](const Engine::Ref<SpawnPoint>& p) { return !p; });

        for (const Engine::Ref<RoundCharacter>& ref : entry.characters) {
            RoundCharacter* roundCharacter = ref.Get();
            BaseCharacter* character = roundCharacter ? roundCharacter->Character() : nullptr;
            // Tested before the free points are, so an empty slot costs none: 4 slots with one
            // null need only 3 points.
            if (!character) {
                continue;
            }
            if (free.empty()) {
                Engine::Log::Error("Not enough spawn points for team {0}", entry.team->DisplayName());
                break;
            }
            // Only the dead are revived; living characters skip this call.
            if (auto* health = character->Health(); health && !health->IsAlive()) {
                health->Revive();
            }
            if (auto* abilities = character->Abilities()) {
                abilities->StopAllAbilities(true);
            }

            const int pick = Random::RangeInt(0, static_cast<int>(free.size()));
            SpawnPoint* point = free[static_cast<std::size_t>(pick)].Get();
            // Removing the drawn point keeps two members of a team from getting the same one.
            free.erase(free.begin() + pick);

            const Engine::Vec3 position = GroundBelow(point->GetTransform().GetPosition());
            const Engine::Quat rotation = point->GetTransform().GetRotation();
            character->PlaceAt(position, rotation);
            const bool isLocal = character == local;
            // The rig is reset before it receives the spawn's yaw below; in the opposite order the
            // reset would come after the new heading. Bots leave the camera alone.
            if (isLocal && rig) {
                rig->ResetRotation();
            }
            const float yaw = YawOf(rotation);
            character->TurnTo(yaw);
            if (isLocal && rig) {
                rig->Move(yaw, 0.0f, Engine::Vec2(0.0f));
            }
        }
    }
}

void TeamManager::OnRoundFinished(const std::shared_ptr<Round>& /*round*/)
{
    Respawn();
}

void TeamManager::OnGameFinished(GameFinish /*outcome*/)
{
    Respawn();
}

void TeamManager::OnMatchPaused(bool paused)
{
    // There may be no local player when the pause changes, in which case there is no input to
    // switch.
    if (PlayerCharacter* local = PlayerCharacter::Local()) {
        local->SetInputEnabled(!paused);
    }
}

} // namespace Game
