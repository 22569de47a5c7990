#pragma once
// NpcCharacter: a bot, driven by its agent (the NpcAgent component on the same object, found on
// creation).
#include "src/character/BaseCharacter.h"
#include "src/character/NpcAgent.h"

#include "engine/core/Handle.h"

namespace Controller::Character {

class NpcCharacter : public BaseCharacter {
public:
    // Null for a bot template without an agent.
    AI::NpcAgent* Agent() const { return m_agent.Get(); }

    void OnCreate() override;

private:
    Engine::Ref<AI::NpcAgent> m_agent;
};

} // namespace Controller::Character
