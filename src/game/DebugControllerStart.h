#pragma once
// DebugControllerStart: for test scenes that hold a character without a match. Before its first
// frame it initialises the character on its object: a PlayerCharacter as actor 0 (the local
// player, at 60 frames per second), any other character as actor 1.
#include "engine/core/Component.h"

namespace Game {

class DebugControllerStart : public Engine::Component {
public:
    void OnStart() override;
};

} // namespace Game
