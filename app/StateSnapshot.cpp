/*
 * Describes the world as indented JSON text, writes that text to a file, and measures the
 * allocations of a match. Small helpers each turn one part of a character into JSON, and
 * BuildStateSnapshot joins the characters with the match, its scores and its round. A character's
 * missing team, health, item or agent is written as null, so a reader can tell it from a real zero
 * or false. MatchAllocations runs beside this on three game events that store counter readings,
 * from which differences are taken on request.
 */
#include "StateSnapshot.h"

#include "engine/core/World.h"
#include "engine/diagnostics/AllocCounter.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Log.h"
#include "engine/platform/OutputFile.h"
#include "src/bots/BotBehaviours.h"
#include "src/bots/BotRecord.h"
#include "src/bots/RoundNpcAgent.h"
#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/abilities/Ability.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/Health.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamData.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/weapons/ActionItem.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ShootableWeapon.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace App {

namespace {

using nlohmann::json;
using Controller::Character::BaseCharacter;

json Vector(const Engine::Vec3& v) { return json::array({v.x, v.y, v.z}); }

// What the character holds (the first occupied slot): the model's name, and for a firearm the
// rounds in its clip and whether it is reloading. Null when nothing is held.
json HeldItem(const BaseCharacter& c)
{
    const Controller::Items::CharacterItemHandler* handler = c.ItemHandler();
    if (!handler || handler->Items().empty()) {
        return nullptr;
    }
    const auto& [slot, held] = *handler->Items().begin();
    json out;
    out["slot"] = slot;
    const Controller::Items::ItemModel* model = held.item ? held.item->Model() : nullptr;
    // Both branches are wrapped in json because the conditional operator needs one common type;
    // the same holds for the similar lines below.
    out["model"] = model ? json(model->Id()) : json(nullptr);
    // The cast gives null for an empty action item as well as for one that is no firearm, so both
    // end with a null clip and reloading.
    const auto* weapon = dynamic_cast<const Controller::Items::Weapons::ShootableWeapon*>(held.actionItem.Get());
    out["clip"] = weapon ? json(weapon->ClipRemaining()) : json(nullptr);
    out["reloading"] = weapon ? json(weapon->IsReloading()) : json(nullptr);
    return out;
}

// A bot's mind: behaviour (patrol, attack, none), target, skill, kills by weapon and the longest
// stand-still while it wanted to move. Null for a character without an agent.
json BotState(const BaseCharacter& c)
{
    const auto* agent = c.GetComponent<Controller::Bots::RoundNpcAgent>();
    if (!agent) {
        return nullptr;
    }
    json out;
    const Controller::Bots::BaseAI* ai = agent->CurrentAI();
    // A null behaviour fails both casts and so reads "none", as does a behaviour of some other
    // type.
    out["behaviour"] = dynamic_cast<const Controller::Bots::AttackCharacterAI*>(ai)  ? "attack"
                       : dynamic_cast<const Controller::Bots::MoveToPointAI*>(ai) ? "patrol"
                                                                                 : "none";
    const Game::RoundCharacter* target = agent->Target();
    const BaseCharacter* targetCharacter = target ? target->Character() : nullptr;
    out["target"] = targetCharacter ? json(targetCharacter->ActorId()) : json(nullptr);
    out["skill"] = agent->SkillName().empty() ? json(nullptr) : json(agent->SkillName());
    // Without a record these three keys are left out altogether, not set to null. With a record
    // but no kills yet, "kills" is an empty object.
    if (const auto* record = c.GetComponent<Controller::Bots::BotRecord>()) {
        json kills = json::object();
        for (const auto& [weapon, count] : record->KillsByWeapon()) {
            kills[weapon] = count;
        }
        out["kills"] = kills;
        out["longestStill"] = record->LongestStill();
        out["longestStillAt"] = Vector(record->LongestStillAt());
    }
    return out;
}

// Every character gets the same set of top-level keys whatever it lacks, so readers need not test
// whether a key exists, only whether it is null.
json Character(const BaseCharacter& c)
{
    json out;
    out["actorId"] = c.ActorId();
    out["name"] = c.GetSceneObject().GetName();
    out["nickname"] = c.Nickname();
    const Game::TeamMember* member = c.GetComponent<Game::TeamMember>();
    out["teamId"] = member && member->Team() ? json(member->Team()->Id()) : json(nullptr);
    const Engine::Transform& t = c.GetTransform();
    out["position"] = Vector(t.GetPosition());
    out["yaw"] = t.GetEulerAngles().y;
    if (const auto* health = c.Health()) {
        out["health"] = health->CurrentHealth();
        out["alive"] = health->IsAlive();
    } else {
        out["health"] = nullptr;
        out["alive"] = nullptr;
    }
    json abilities = json::array();
    if (const auto* set = c.Abilities()) {
        for (const Controller::Character::Abilities::Ability* ability : set->ActiveAbilities()) {
            // An ability whose type is not registered is listed as "Ability", so the array keeps
            // one entry per active ability.
            const Engine::TypeInfo* type = Engine::TypeRegistry::Get().TypeOf(*ability);
            abilities.push_back(type ? json(type->GetName()) : json("Ability"));
        }
    }
    out["abilities"] = abilities;
    out["item"] = HeldItem(c);
    out["bot"] = BotState(c);
    return out;
}

json Count(std::optional<std::uint64_t> count) { return count ? json(*count) : json(nullptr); }

} // namespace

// The handlers rely on the order match start, round start, game finish; a round or finish that
// comes before any match start is ignored.
MatchAllocations::MatchAllocations()
{
    m_subscriptions.Add(Controller::Events::OnMatchStarted, Corekit::Bind<&MatchAllocations::OnMatchStarted>(this));
    m_subscriptions.Add(Controller::RoundEvents::OnRoundStarted, Corekit::Bind<&MatchAllocations::OnRoundStarted>(this));
    m_subscriptions.Add(Controller::Events::OnGameFinished, Corekit::Bind<&MatchAllocations::OnGameFinished>(this));
}

// Clearing the old marks starts a new measurement. An end kept from the last match, say 900
// against a new start of 1000, would make the unsigned difference in Since wrap to a huge number.
void MatchAllocations::OnMatchStarted()
{
    m_matchStart = AllocCounter::Count();
    m_steadyStart.reset();
    m_end.reset();
}

// Only the first round of a match sets the mark: later rounds find it set, and a round after the
// finish finds m_end set. Steady play thus leaves out what was allocated between the match start
// and its first round.
void MatchAllocations::OnRoundStarted(const std::shared_ptr<Game::Round>&)
{
    if (m_matchStart && !m_steadyStart && !m_end) {
        m_steadyStart = AllocCounter::Count();
    }
}

// The first finish freezes the count; a repeated event does not move it.
void MatchAllocations::OnGameFinished(Game::GameFinish)
{
    if (m_matchStart && !m_end) {
        m_end = AllocCounter::Count();
    }
}

// Counts up to the match's end, or up to now while it is still running. A start of 1000 and an end
// of 1450 give 450; without a start mark the result is empty, not 0.
std::optional<std::uint64_t> MatchAllocations::Since(std::optional<std::uint64_t> start) const
{
    if (!start) {
        return std::nullopt;
    }
    return m_end.value_or(AllocCounter::Count()) - *start;
}

// The object's keys come out in alphabetical order, not in the order set here, because
// nlohmann::json keeps them sorted by default.
std::string BuildStateSnapshot(const Engine::World& world, const MatchAllocations* allocations)
{
    json state;
    state["frame"] = world.GetTime().frameCount;
    state["time"] = world.GetTime().time;
    const Engine::Scene* active = world.GetActiveScene();
    state["activeScene"] = active ? json(active->GetName()) : json(nullptr);

    std::vector<BaseCharacter*> characters;
    world.FindObjectsOfType<BaseCharacter>(characters, true);
    // Sorting by actor id makes the list independent of the order in which the world finds its
    // characters, so two snapshots can be compared.
    std::sort(characters.begin(), characters.end(),
              [](const BaseCharacter* a, const BaseCharacter* b) { return a->ActorId() < b->ActorId(); });
    json list = json::array();
    for (const BaseCharacter* c : characters) {
        list.push_back(Character(*c));
    }
    state["characters"] = list;

    const Game::GameManager* manager = world.FindFirstObjectOfType<Game::GameManager>();
    const Game::GameMatch* match = manager ? manager->CurrentMatch() : nullptr;
    // "match" is always written as true or false, while "scores" and "round" appear only if the
    // match has a round mode.
    state["match"] = match != nullptr;
    Game::RoundMode* mode = nullptr;
    if (match && match->TryGetMode(mode) && mode) {
        json scores = json::array();
        if (const Game::RoundModeData* data = mode->RoundData()) {
            for (const Game::TeamData* team : data->Teams()) {
                // A braced list of pairs that each begin with a string becomes a JSON object, so
                // each team is one object in the array.
                scores.push_back({{"teamId", team->Id()}, {"team", team->GetName()}, {"score", mode->GetScore(team)}});
            }
        }
        state["scores"] = scores;
        if (const auto& round = mode->CurrentRound()) {
            // A result without a registered name is written as its number, so the value is not
            // lost.
            const std::string* result = Engine::EnumNameOf(std::type_index(typeid(Game::GameFinish)),
                                                           static_cast<long long>(round->Result));
            state["round"] = {{"index", round->Index},
                              {"time", round->Time},
                              {"afterRoundTime", round->AfterRoundTime},
                              {"result", result ? json(*result) : json(static_cast<int>(round->Result))}};
        } else {
            // A round mode with no current round gives an explicit null, unlike a missing round
            // mode, which leaves the key out.
            state["round"] = nullptr;
        }
    }
    if (allocations) {
        state["allocations"] = {{"match", Count(allocations->Match())}, {"steadyPlay", Count(allocations->SteadyPlay())}};
    }
    return state.dump(2);
}

// The snapshot is built only once the file has opened. A failure to open or to commit falls
// through to the same log line, which shows the error text either call was given to fill; true is
// returned only after a successful commit.
bool WriteStateSnapshot(const Engine::World& world, const std::string& path, const MatchAllocations* allocations)
{
    Engine::OutputFile out;
    std::string error;
    if (out.Open(path, error)) {
        const std::string text = BuildStateSnapshot(world, allocations) + '\n';
        std::fwrite(text.data(), 1, text.size(), out.Handle());
        if (out.Commit(error)) {
            return true;
        }
    }
    Engine::Log::Error("Cannot write the state file '{}': {}", path, error);
    return false;
}

} // namespace App
