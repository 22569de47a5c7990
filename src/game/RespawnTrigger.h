#pragma once
// RespawnTrigger: on an out-of-bounds collider of a map. A living character that touches it is
// put back at the world origin (dead ones stay where they fell).
#include "engine/core/Component.h"

namespace Game {

class RespawnTrigger : public Engine::Component {
public:
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnCollisionStay(const Engine::Collision& collision) override;

private:
    void Reset(const Engine::Collision& collision);
};

} // namespace Game
