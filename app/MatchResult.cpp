/*
 * Listens to the game's events and builds a record of each match, which it can turn into JSON and
 * write to a file. The start of a match opens a new record, and the handlers that follow add to
 * the last one, so they do nothing until a match has started. Rounds are opened and closed inside
 * that record, with short-lived tables of clips and sightings linking a hit to its shot and a kill
 * to the moment the victim was first seen. Producing the result leaves the records unchanged, so
 * it also works in the middle of a match.
 */
#include "MatchResult.h"

#include "StateSnapshot.h"

#include "engine/core/Time.h"
#include "src/bots/BotRecord.h"
#include "src/bots/RoundNpcAgent.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Log.h"
#include "engine/platform/OutputFile.h"
#include "src/character/BaseCharacter.h"
#include "src/character/DamageData.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/game/MapManager.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"
#include "src/items/Item.h"
#include "src/items/ItemModel.h"
#include "src/weapons/ActionItem.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ShootableWeapon.h"
#include "src/weapons/ShootableWeaponModel.h"

#include <algorithm>
#include <cstdio>
#include <typeindex>

namespace App {

namespace {

using nlohmann::json;
using Controller::Character::BaseCharacter;
using Controller::Character::DamageData;
using Controller::Items::ItemModel;

// Reserved when a match starts; far above what a match of five rounds of ten fighters needs.
constexpr std::size_t ReservedRounds = 64;
// This also sizes the list of first sights, which gains at most one entry per death.
constexpr std::size_t ReservedKills = 512;
constexpr std::size_t ReservedWeapons = 16;
constexpr std::size_t ReservedClips = 32;   // firearms in one round: two slots of ten fighters, and spares
constexpr std::size_t ReservedSightings = 128;   // every ordered pair of ten fighters, and spares
constexpr std::size_t ReservedStuck = 64;

const Game::RoundMode* CurrentMode()
{
    const Game::GameManager* manager = Game::GameManager::Instance();
    const Game::GameMatch* match = manager ? manager->CurrentMatch() : nullptr;
    Game::RoundMode* mode = nullptr;
    // TryGetMode fills the pointer only if the match has a mode of this type, so a match played in
    // another kind of mode gives null, as does having no match.
    if (!match || !match->TryGetMode(mode)) {
        return nullptr;
    }
    return mode;
}

const Game::TeamData* TeamOf(const BaseCharacter* character)
{
    const Game::TeamMember* member = character ? character->GetComponent<Game::TeamMember>() : nullptr;
    return member ? member->Team() : nullptr;
}

// What the character holds in its first occupied slot.
const ItemModel* HeldModel(const BaseCharacter* character)
{
    const auto* handler = character ? character->ItemHandler() : nullptr;
    if (!handler || handler->Items().empty()) {
        return nullptr;
    }
    const auto& held = handler->Items().begin()->second;
    return held.item ? held.item->Model() : nullptr;
}

// The item that dealt a hit: the action item on the originating scene object.
const Controller::Items::ActionItem* ItemOf(const DamageData& damage)
{
    const auto* originator = damage.DamageOriginator();
    const Engine::SceneObject* source = originator ? originator->OriginatingSceneObject() : nullptr;
    return source ? source->GetComponent<Controller::Items::ActionItem>() : nullptr;
}

// Null when the hit did not come from an object carrying an action item; the kill is then recorded
// without a weapon.
const ItemModel* WeaponOf(const DamageData& damage)
{
    const Controller::Items::ActionItem* item = ItemOf(damage);
    return item ? item->Model() : nullptr;
}

BaseCharacter* AttackerOf(const DamageData& damage)
{
    const auto* originator = damage.DamageOriginator();
    const Engine::SceneObject* owner = originator ? originator->Owner() : nullptr;
    return owner ? owner->GetComponent<BaseCharacter>() : nullptr;
}

BaseCharacter* VictimOf(const DamageData& damage)
{
    const auto* target = damage.DamageTarget();
    const Engine::SceneObject* owner = target ? target->Owner() : nullptr;
    return owner ? owner->GetComponent<BaseCharacter>() : nullptr;
}

// Damage between two characters of one team (a character hurting itself is not friendly fire).
bool Friendly(const BaseCharacter* attacker, const BaseCharacter* victim)
{
    const Game::TeamData* team = TeamOf(attacker);
    // The test for a non-null team matters: two characters without a team would otherwise compare
    // equal and count as team mates.
    return attacker && victim && attacker != victim && team && team == TeamOf(victim);
}

// A team whose members are all down, or the local player down (that takes the team out).
bool AnyTeamOut()
{
    const Game::TeamManager* teams = Game::TeamManager::Instance();
    if (!teams) {
        return false;
    }
    const auto* player = Controller::Character::PlayerCharacter::Local();
    for (const Game::TeamCharacters& team : teams->CharacterMap()) {
        // A team for which no character can be found keeps this false and therefore counts as out.
        bool anyAlive = false;
        for (const Engine::Ref<Game::RoundCharacter>& ref : team.characters) {
            const Game::RoundCharacter* rc = ref.Get();
            const BaseCharacter* character = rc ? rc->Character() : nullptr;
            if (!character) {
                continue;
            }
            const auto* health = character->Health();
            // A character without a health component counts as alive, so it keeps its team in.
            if (!health || health->IsAlive()) {
                anyAlive = true;
            } else if (character == player) {
                return true;
            }
        }
        if (!anyAlive) {
            return true;
        }
    }
    return false;
}

std::uint64_t Key(const Engine::Object& object)
{
    const Engine::Handle h = object.GetHandle();
    // The index fills the upper 32 bits and the generation the lower ones: index 3 with generation
    // 2 gives 0x300000002. Two handles that share an index but differ in generation therefore get
    // different keys.
    return (std::uint64_t{h.index} << 32) | h.generation;
}

json OutcomeName(Game::GameFinish outcome)
{
    // An outcome without a registered name is written as its number instead.
    const std::string* name = Engine::EnumNameOf(std::type_index(typeid(Game::GameFinish)), static_cast<long long>(outcome));
    return name ? json(*name) : json(static_cast<int>(outcome));
}

json TeamId(const Game::TeamData* team) { return team ? json(team->Id()) : json(nullptr); }
json ModelId(const ItemModel* model) { return model ? json(model->Id()) : json(nullptr); }
json Count(std::optional<std::uint64_t> n) { return n ? json(*n) : json(nullptr); }

} // namespace

MatchResultRecorder::MatchResultRecorder(std::uint64_t seed, const MatchAllocations* allocations)
    : m_seed(seed), m_allocations(allocations)
{
    // These two tables are shared by all matches and only cleared between them, which keeps their
    // capacity; the lists inside a match are reserved when it starts.
    m_clips.reserve(ReservedClips);
    m_sightings.reserve(ReservedSightings);
    m_subscriptions.Add(Controller::Events::OnMatchStarted, Corekit::Bind<&MatchResultRecorder::OnMatchStarted>(this));
    m_subscriptions.Add(Controller::Events::OnCharactersSpawned, Corekit::Bind<&MatchResultRecorder::OnCharactersSpawned>(this));
    // A respawn needs the same work as a first spawn, so both events share one handler.
    m_subscriptions.Add(Controller::RoundEvents::OnCharactersRespawned, Corekit::Bind<&MatchResultRecorder::OnCharactersSpawned>(this));
    m_subscriptions.Add(Controller::RoundEvents::OnRoundStarted, Corekit::Bind<&MatchResultRecorder::OnRoundStarted>(this));
    m_subscriptions.Add(Controller::RoundEvents::OnRoundEnded, Corekit::Bind<&MatchResultRecorder::OnRoundEnded>(this));
    m_subscriptions.Add(Controller::Events::OnGameFinished, Corekit::Bind<&MatchResultRecorder::OnGameFinished>(this));
    m_subscriptions.Add(Controller::CharacterEvents::OnCharacterDeathGlobal, Corekit::Bind<&MatchResultRecorder::OnDeath>(this));
    m_subscriptions.Add(Controller::Bots::SightEvents::OnEnemySighted, Corekit::Bind<&MatchResultRecorder::OnSighted>(this));
    m_subscriptions.Add(Controller::Bots::BotEvents::OnBotStuck, Corekit::Bind<&MatchResultRecorder::OnStuck>(this));
}

void MatchResultRecorder::OnMatchStarted()
{
    const Game::MapManager* maps = Game::MapManager::Instance();
    const Game::MapData* map = maps ? maps->CurrentMapData() : nullptr;
    if (!m_matches.empty()) {
        FillAllocations(m_matches.back());   // its marks are final until the new match resets them
    }
    Match& match = m_matches.emplace_back();
    match.map = map ? map->Title() : "";
    // Kill times, stuck times and the match length are all counted from this moment.
    match.start = Engine::Time::Now();
    match.rounds.reserve(ReservedRounds);
    match.kills.reserve(ReservedKills);
    match.weapons.reserve(ReservedWeapons);
    match.firstSights.reserve(ReservedKills);
    match.stuck.reserve(ReservedStuck);
    ReadScores(match);
    // A round left open by a match that was never decided must not be closed against the new
    // record.
    m_round.reset();
    m_clips.clear();
    m_sightings.clear();
    m_characterSubscriptions.Clear();   // the characters of the last match are gone
    WatchCharacters();
}

// Everyone is put back at a spawn point: every life starts again.
void MatchResultRecorder::OnCharactersSpawned()
{
    // Sightings belong to one life; keeping them would make a later kill look as if it had been
    // seen coming since before the respawn.
    m_sightings.clear();
    WatchCharacters();
}

// The scoped events of every character of the match. Adding a held subscription again does
// nothing, so this runs at every (re)spawn to catch characters created since.
void MatchResultRecorder::WatchCharacters()
{
    const Game::TeamManager* teams = Game::TeamManager::Instance();
    if (!teams) {
        return;
    }
    for (const Game::TeamCharacters& team : teams->CharacterMap()) {
        for (const Engine::Ref<Game::RoundCharacter>& ref : team.characters) {
            const Game::RoundCharacter* round = ref.Get();
            BaseCharacter* character = round ? round->Character() : nullptr;
            if (!character) {
                continue;
            }
            // The scope is the character's own scene object, so each subscription covers the
            // events raised for that one character.
            const Corekit::EventScope scope(character->GetSceneObject());
            m_characterSubscriptions.Add(scope, Controller::CharacterEvents::OnCharacterDamage,
                                         Corekit::Bind<&MatchResultRecorder::OnDamage>(this));
            m_characterSubscriptions.Add(scope, Controller::ItemEvents::OnActionItemRefresh,
                                         Corekit::Bind<&MatchResultRecorder::OnItemRefresh>(this));
        }
    }
}

void MatchResultRecorder::ReadScores(Match& match) const
{
    // Resetting the count first means that a missing mode or missing round data leaves no teams,
    // not the previous ones.
    match.teamCount = 0;
    const Game::RoundMode* mode = CurrentMode();
    if (!mode || !mode->RoundData()) {
        return;
    }
    for (const auto& ref : mode->RoundData()->m_Teams) {
        // Teams are stored in the order of the round data, with empty references skipped and at
        // most MaxTeams kept. CloseRound compares two such readings position by position and
        // depends on that order staying the same during a round.
        if (ref && match.teamCount < MaxTeams) {
            match.teams[match.teamCount++] = {ref.Get(), mode->GetScore(ref.Get())};
        }
    }
}

void MatchResultRecorder::OnRoundStarted(const std::shared_ptr<Game::Round>& round)
{
    if (m_matches.empty() || !round) {
        return;
    }
    // Holding the round lets OnRoundEnded recognise it and CloseRound read its result and time; a
    // null m_round means that no round is open.
    m_round = round;
    m_roundStart = Engine::Time::Now();
    // A negative value means that no team has been eliminated yet; CloseRound then treats the
    // round as ended by time.
    m_eliminationTime = -1.0;
    // Only this round's firearms are looked up from now on, which keeps the table within its
    // reserve; a firearm's first shot is still told by its firing flag.
    m_clips.clear();
    m_sightings.clear();
    Match& match = m_matches.back();
    match.rounds.push_back({});
    match.rounds.back().index = round->Index;
    // These scores are the baseline that CloseRound compares with to find the winners.
    ReadScores(match);
}

void MatchResultRecorder::OnRoundEnded(const std::shared_ptr<Game::Round>& round)
{
    // An end event for any round but the open one is ignored, and so is a repeated one, because
    // closing resets m_round.
    if (round == m_round) {
        // The last death may not have been reported yet when the round ends. Looking at the teams
        // here keeps such a round from being recorded as a time-out.
        if (m_eliminationTime < 0.0 && AnyTeamOut()) {
            m_eliminationTime = Engine::Time::Now();
        }
        CloseRound(false);
    }
}

// The deciding round raises no "OnRoundEnded": it is closed when the match is decided, a frame
// later, so its end is taken from the eliminating death or from the round's time.
void MatchResultRecorder::CloseRound(bool atGameEnd)
{
    if (m_matches.empty() || !m_round || m_matches.back().rounds.empty()) {
        return;
    }
    Match& match = m_matches.back();
    RoundRecord& round = match.rounds.back();
    round.closed = true;
    round.eliminated = m_eliminationTime >= 0.0;
    round.length = (round.eliminated ? m_eliminationTime : Engine::Time::Now()) - m_roundStart;
    if (!round.eliminated && atGameEnd) {
        // The match may be decided a frame after time ran out: with a round time of 120 seconds
        // and 120.02 measured, the length becomes 120.
        round.length = std::min(round.length, static_cast<double>(m_round->Time));
    }
    // The winners are the teams whose score went up (a draw raises every team's).
    const TeamScore* before = match.teams;
    const int teamsBefore = match.teamCount;
    TeamScore snapshot[MaxTeams];
    // The old scores are copied out because ReadScores overwrites match.teams in place.
    std::copy(before, before + teamsBefore, snapshot);
    ReadScores(match);
    // In a draw the list of winners stays empty, although the scores went up.
    if (m_round->Result != Game::GameFinish::Draw) {
        for (int i = 0; i < match.teamCount && i < teamsBefore; ++i) {
            // Scores of 2 and 1 that become 2 and 2 make the second team the only winner of the
            // round.
            if (match.teams[i].score > snapshot[i].score) {
                round.winners[round.winnerCount++] = match.teams[i].team;
            }
        }
    }
    // From here on no further elimination time is taken, and another CloseRound does nothing until
    // a new round starts.
    m_round.reset();
}

void MatchResultRecorder::OnGameFinished(Game::GameFinish outcome)
{
    if (m_matches.empty()) {
        return;
    }
    // This does nothing if OnRoundEnded has already closed the last round.
    CloseRound(true);
    Match& match = m_matches.back();
    // CloseRound returns early when no round is open, so the final scores are read again here to
    // be sure of them.
    ReadScores(match);
    match.decided = true;
    match.outcome = outcome;
    FillMatchEnd(match);
}

void MatchResultRecorder::FillMatchEnd(Match& match) const
{
    // Result also calls this on a copy of an undecided match, where the length means the time
    // played so far.
    match.length = Engine::Time::Now() - match.start;
}

// Read late: the allocation marks end in their own listener of "OnGameFinished", which runs
// after this recorder's.
void MatchResultRecorder::FillAllocations(Match& match) const
{
    // Without an allocation counter both values stay unset and appear as null in the JSON.
    if (m_allocations) {
        match.allocations = m_allocations->Match();
        match.steadyAllocations = m_allocations->SteadyPlay();
    }
}

// Finds the model's record in the current match or adds an empty one. A match must exist, and the
// model must not be null because ToJson reads its id. The returned reference holds only until
// another entry is added, since the vector may then move its elements.
MatchResultRecorder::WeaponRecord& MatchResultRecorder::WeaponEntry(const ItemModel* model)
{
    std::vector<WeaponRecord>& weapons = m_matches.back().weapons;
    for (WeaponRecord& record : weapons) {
        if (record.model == model) {
            return record;
        }
    }
    return weapons.emplace_back(WeaponRecord{model});
}

void MatchResultRecorder::OnDeath(DamageData damage)
{
    if (m_matches.empty()) {
        return;
    }
    Match& match = m_matches.back();
    const BaseCharacter* victim = VictimOf(damage);
    const BaseCharacter* killer = AttackerOf(damage);
    const auto fighter = [](const BaseCharacter* c) {
        // Id, team and position are copied at the moment of death, so the record does not need the
        // character later. A missing character gives a default Fighter, which is written as null.
        return c ? Fighter{true, c->ActorId(), TeamOf(c), c->GetTransform().GetPosition()} : Fighter{};
    };
    const double now = Engine::Time::Now();
    Kill& kill = match.kills.emplace_back();
    kill.time = now - match.start;
    // A killing shot that ends the round reaches this after the round closed: it belongs to it.
    kill.round = match.rounds.empty() ? 0 : match.rounds.back().index;
    // For a match started at 10, a round started at 40 and a death at 52.5, time is 42.5 and
    // roundTime 12.5. The -1 used when there is no round becomes null in the JSON.
    kill.roundTime = match.rounds.empty() ? -1.0 : now - m_roundStart;
    kill.killer = fighter(killer);
    kill.victim = fighter(victim);
    kill.weapon = WeaponOf(damage);
    kill.victimWeapon = HeldModel(victim);
    kill.friendly = Friendly(killer, victim);
    if (kill.weapon) {
        ++WeaponEntry(kill.weapon).kills;
    }
    if (kill.victimWeapon) {
        ++WeaponEntry(kill.victimWeapon).deaths;
    }
    if (killer && victim) {
        RecordFirstSight(match, killer->ActorId(), victim->ActorId(), now);
    }
    // Only the first elimination of an open round sets the time; later deaths in that round leave
    // it alone.
    if (m_round && m_eliminationTime < 0.0 && AnyTeamOut()) {
        m_eliminationTime = now;
    }
}

void MatchResultRecorder::OnDamage(DamageData damage)
{
    if (m_matches.empty()) {
        return;
    }
    Match& match = m_matches.back();
    const BaseCharacter* victim = VictimOf(damage);
    const BaseCharacter* attacker = AttackerOf(damage);
    const bool friendly = Friendly(attacker, victim);
    // The totals include damage that characters do to themselves, while the weapon records below
    // leave it out.
    match.damage += damage.Amount;
    match.friendlyFireDamage += friendly ? damage.Amount : 0;
    // Like a kill, the killing hit arrives after its round closed.
    if (!match.rounds.empty()) {
        match.rounds.back().damage += damage.Amount;
        match.rounds.back().friendlyFireDamage += friendly ? damage.Amount : 0;
    }
    const Controller::Items::ActionItem* item = ItemOf(damage);
    if (item && item->Model() && attacker != victim) {
        WeaponRecord& record = WeaponEntry(item->Model());
        ++record.hits;
        record.damage += damage.Amount;
        const std::uint64_t key = Key(*item);
        const auto shot = std::find_if(m_clips.begin(), m_clips.end(), [key](const Clip& c) { return c.weapon == key; });
        // One shot can cause several damage events. If five rays of a shot land as five events,
        // hits grows by five but shotsHit by one, because the flag stays set until OnItemRefresh
        // sees the next shot.
        if (shot != m_clips.end() && !shot->shotHit) {
            shot->shotHit = true;
            ++record.shotsHit;
        }
    }
}

// A firearm refreshes once per shot, after its clip went down by one; reloads and equips
// refresh too, with the clip refilled or unchanged.
void MatchResultRecorder::OnItemRefresh(Controller::Items::ActionItem* item)
{
    // The cast gives null for items that are not firearms, and for a null item as well.
    const auto* weapon = dynamic_cast<const Controller::Items::Weapons::ShootableWeapon*>(item);
    if (!weapon || !weapon->Model() || m_matches.empty()) {
        return;
    }
    const std::uint64_t key = Key(*weapon);
    const int clip = weapon->ClipRemaining();
    auto seen = std::find_if(m_clips.begin(), m_clips.end(), [key](const Clip& c) { return c.weapon == key; });
    // A known firearm has fired if its clip shrank: 30 to 29 is a shot, 12 to 30 is a reload. On
    // first sight there is no earlier clip to compare with, so the firing flag decides.
    const bool shot = seen == m_clips.end() ? weapon->IsFiring() : clip < seen->rounds;
    if (seen == m_clips.end()) {
        // A new entry starts with shotHit set, so a firearm first seen when equipped cannot be
        // credited with a hit before it has fired.
        seen = m_clips.insert(m_clips.end(), Clip{key, clip, true});
    }
    // The clip is stored after a reload too; otherwise the first shots from a full clip would be
    // compared with the old, lower count and missed.
    seen->rounds = clip;
    if (shot) {
        seen->shotHit = false;
        WeaponRecord& record = WeaponEntry(weapon->Model());
        ++record.shots;
        // Three shots of a model with a FireCount of 8 add 3 to shots and 24 to rays; without a
        // shootable model each shot counts as one ray.
        record.rays += weapon->ShootableModel() ? weapon->ShootableModel()->FireCount() : 1;
    }
}

void MatchResultRecorder::OnSighted(Game::RoundCharacter* seer, Game::RoundCharacter* seen)
{
    const BaseCharacter* a = seer ? seer->Character() : nullptr;
    const BaseCharacter* b = seen ? seen->Character() : nullptr;
    if (!a || !b || m_matches.empty()) {
        return;
    }
    const int seerId = a->ActorId(), seenId = b->ActorId();
    // The pair is ordered: one fighter seeing another says nothing about the reverse, which gets
    // its own entry.
    const auto known = std::find_if(m_sightings.begin(), m_sightings.end(),
                                    [&](const Sighting& s) { return s.seer == seerId && s.seen == seenId; });
    // Repeated sightings are dropped, so the stored time remains that of the first one in this
    // life.
    if (known == m_sightings.end()) {
        m_sightings.push_back({seerId, seenId, Engine::Time::Now()});
    }
}

// A kill the killer saw coming; then the victim's life is over, and what it saw or was seen by
// with it.
void MatchResultRecorder::RecordFirstSight(Match& match, int killer, int victim, double now)
{
    // The search has to come before the erase below, which removes this very sighting. One made at
    // 20 followed by a kill at 21.5 is recorded as 1.5 seconds.
    const auto seen = std::find_if(m_sightings.begin(), m_sightings.end(),
                                   [&](const Sighting& s) { return s.seer == killer && s.seen == victim; });
    if (seen != m_sightings.end()) {
        match.firstSights.push_back({now - seen->time, killer, victim});
    }
    std::erase_if(m_sightings, [victim](const Sighting& s) { return s.seer == victim || s.seen == victim; });
}

void MatchResultRecorder::OnStuck(BaseCharacter* bot, Engine::Vec3 position)
{
    if (bot && !m_matches.empty()) {
        Match& match = m_matches.back();
        match.stuck.push_back({bot->ActorId(), position, Engine::Time::Now() - match.start});
    }
}

json MatchResultRecorder::ToJson(const Match& m)
{
    // An explicit array makes an empty list print as [], where a default json value would print as
    // null. The other lists below are created this way for the same reason.
    json teams = json::array();
    // Starting below zero lets a team with a score of 0 take the lead.
    int best = -1;
    const Game::TeamData* winner = nullptr;
    for (int i = 0; i < m.teamCount; ++i) {
        const TeamScore& t = m.teams[i];
        teams.push_back({{"teamId", t.team->Id()}, {"team", t.team->GetName()}, {"score", t.score}});
        // Scores of 5, 5 and 6 first clear the winner at the tie and then name the third team; 3,
        // 5 and 5 end without a winner.
        if (t.score > best) {
            best = t.score;
            winner = t.team;
        } else if (t.score == best) {
            winner = nullptr;   // equal best scores: a draw
        }
    }
    json rounds = json::array();
    for (const RoundRecord& r : m.rounds) {
        json winners = json::array();
        for (int i = 0; i < r.winnerCount; ++i) {
            winners.push_back(r.winners[i]->Id());
        }
        // A round that never closed has null for its end and length but keeps the damage counted
        // so far.
        rounds.push_back({{"index", r.index},
                          {"winnerTeamIds", winners},
                          {"end", r.closed ? json(r.eliminated ? "elimination" : "timeOut") : json(nullptr)},
                          {"length", r.closed ? json(r.length) : json(nullptr)},
                          {"damage", r.damage},
                          {"friendlyFireDamage", r.friendlyFireDamage}});
    }
    const auto fighter = [](const Fighter& f) -> json {
        if (!f.present) {
            return nullptr;
        }
        return {{"actorId", f.actorId}, {"teamId", TeamId(f.team)}, {"position", {f.position.x, f.position.y, f.position.z}}};
    };
    json kills = json::array();
    for (const Kill& k : m.kills) {
        // Round 0 marks a death before any round had started and is written as null.
        kills.push_back({{"time", k.time},
                         {"round", k.round > 0 ? json(k.round) : json(nullptr)},
                         {"roundTime", k.roundTime >= 0.0 ? json(k.roundTime) : json(nullptr)},
                         {"killer", fighter(k.killer)},
                         {"victim", fighter(k.victim)},
                         {"weapon", ModelId(k.weapon)},
                         {"victimWeapon", ModelId(k.victimWeapon)},
                         {"friendly", k.friendly}});
    }
    json weapons = json::object();
    for (const WeaponRecord& w : m.weapons) {
        // Records are keyed by model id, so of two models sharing an id only the later one would
        // remain.
        weapons[w.model->Id()] = {{"shots", w.shots},   {"shotsHit", w.shotsHit}, {"rays", w.rays},    {"hits", w.hits},
                                  {"damage", w.damage}, {"kills", w.kills},       {"deaths", w.deaths}};
    }
    json firstSights = json::array();
    for (const FirstSight& f : m.firstSights) {
        firstSights.push_back({{"seconds", f.seconds}, {"killer", f.killer}, {"victim", f.victim}});
    }
    json stuck = json::array();
    for (const Stuck& s : m.stuck) {
        stuck.push_back({{"actorId", s.actorId}, {"position", {s.position.x, s.position.y, s.position.z}}, {"time", s.time}});
    }
    // Outcome and winner are filled in only for a decided match; a team that merely leads an
    // unfinished one is not reported as its winner.
    return {{"map", m.map.empty() ? json(nullptr) : json(m.map)},
            {"decided", m.decided},
            {"outcome", m.decided ? OutcomeName(m.outcome) : json(nullptr)},
            {"winnerTeamId", m.decided ? TeamId(winner) : json(nullptr)},
            {"length", m.length},
            {"teams", teams},
            {"rounds", rounds},
            {"kills", kills},
            {"weapons", weapons},
            {"damage", m.damage},
            {"friendlyFireDamage", m.friendlyFireDamage},
            {"allocations", {{"match", Count(m.allocations)}, {"steadyPlay", Count(m.steadyAllocations)}}},
            {"firstSightToKill", firstSights},
            {"stuck", stuck}};
}

json MatchResultRecorder::Result() const
{
    json matches = json::array();
    // Writing i + 1 < size instead of i < size - 1 matters when there are no matches, because the
    // unsigned subtraction would wrap to a huge number.
    for (std::size_t i = 0; i + 1 < m_matches.size(); ++i) {
        matches.push_back(ToJson(m_matches[i]));
    }
    if (!m_matches.empty()) {
        // The last match is completed on a copy, because this method is const and the match may
        // still be running.
        Match last = m_matches.back();
        if (!last.decided) {
            FillMatchEnd(last);   // as far as it got
        }
        FillAllocations(last);
        matches.push_back(ToJson(last));
    }
    return {{"seed", m_seed}, {"matches", matches}};
}

bool MatchResultRecorder::Write(const std::string& path) const
{
    Engine::OutputFile out;
    std::string error;
    // Failing to open and failing to commit both end at the one log line below, with the reason in
    // error.
    if (out.Open(path, error)) {
        const std::string text = Result().dump(2) + '\n';
        std::fwrite(text.data(), 1, text.size(), out.Handle());
        if (out.Commit(error)) {
            return true;
        }
    }
    Engine::Log::Error("Cannot write the result file '{}': {}", path, error);
    return false;
}

} // namespace App
