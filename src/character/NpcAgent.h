#pragma once
// NpcAgent: the base of a bot's agent, the component that perceives and decides whom the bot
// fights. The character only needs to know that one is there; the agent itself lives with the
// bots.
#include "engine/core/Component.h"

namespace Controller::AI {

class NpcAgent : public Engine::Component {};

} // namespace Controller::AI
