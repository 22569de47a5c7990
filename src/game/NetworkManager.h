#pragma once
// The match layer, played locally: the network manager is always connected and always the
// server; it keeps the description of the current match and spawns the characters.
//
//   NetworkMatch match{roundData->Index(), {{0, false}, {1, true}, ...}};   // actor 0: the player
//   NetworkManager::Instance()->StartNetworkMatch(match);   // stores it, GameManager::StartMatch
//
// Spawning (SpawnCharactersAsync, a routine): actor 0's character is created in the step that
// starts the routine, actor k on the k-th frame after it, and the array (actor order) is handed
// to the callback on the frame after the last one. Everyone starts on the ground below the
// world origin (at the origin when nothing is below it).
#include "src/character/BaseCharacter.h"
#include "src/core/Delegate.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "engine/math/Types.h"

#include <cstdint>
#include <vector>

namespace Controller::Network {

struct NetworkActor {
    int ActorId = 0;      // 0: the player
    bool IsBot = false;
};

struct NetworkMatch {
    std::uint8_t ModeIndex = 0;          // Index of the mode data to play
    std::vector<NetworkActor> Actors;    // in spawn order
};

using CharacterArray = std::vector<Engine::Ref<Character::BaseCharacter>>;

class NetworkManager : public Engine::Component {
public:
    // The last network manager created (null before one exists and once it is destroyed).
    static NetworkManager* Instance();
    static void ResetInstance();

    bool IsConnected() const { return true; }
    bool IsServer() const { return true; }
    double Time() const;
    const NetworkMatch& CurrentMatch() const { return m_networkMatch; }

    // Stores the description and builds the match (GameManager::StartMatch).
    void StartNetworkMatch(const NetworkMatch& match);
    // The spawning routine; the caller starts it on its own host.
    Engine::Routine SpawnCharactersAsync(NetworkMatch match, Corekit::Delegate<CharacterArray> onSpawned);

    // A clone of `original` at the pose, with no parent; its T (null, with a log line, when the
    // template is missing or has no T).
    template <typename T>
    T* Spawn(const Engine::TemplateRef& original, const Engine::Vec3& position, const Engine::Quat& rotation)
    {
        const Engine::SceneObject* root = original.Get();
        if (!root) {
            ReportMissingTemplate();
            return nullptr;
        }
        Engine::SceneObject& clone = Engine::World::Current().Instantiate(*root, position, rotation);
        T* component = clone.GetComponent<T>();
        if (!component) {
            ReportMissingComponent(clone);
        }
        return component;
    }

    // Kept for a networked layer; nothing to do locally.
    void StartNetwork() {}
    void EndNetworkMatch() {}
    void Shutdown() {}

    void OnCreate() override;

private:
    void ReportMissingTemplate() const;
    void ReportMissingComponent(const Engine::SceneObject& clone) const;

    NetworkMatch m_networkMatch;
};

} // namespace Controller::Network
