#pragma once
// Registers the bot module's types (agent, behaviours, navigation movement, nicknames, skill).

namespace Engine {
class TypeRegistry;
}

namespace Controller::Bots {

void RegisterBotTypes(Engine::TypeRegistry& registry);

} // namespace Controller::Bots
