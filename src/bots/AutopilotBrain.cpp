/*
 * Decides once per frame what a character should do and answers with an intent, without moving the
 * character. Think clears the intent, lets Perceive keep or pick a target, then runs Attack, or
 * Patrol when there is no target, and finally checks that walking makes headway. Attack and Patrol
 * both move through WalkTo and so share one path, corner index and replan time. Times are absolute
 * values of the caller's `now`, which has to come from one clock that does not run backwards.
 */
#include "src/bots/AutopilotBrain.h"

#include "src/bots/BotSkill.h"
#include "src/bots/MovementUtility.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/RoundCharacter.h"
#include "src/game/TeamManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavigationSystem.h"

#include <algorithm>
#include <limits>

namespace Controller::Bots {

using Engine::Vec3;
using Game::RoundCharacter;

namespace {

// Both the space reserved and the limit Perceive keeps to, so the queue never has to grow its
// storage during play.
constexpr std::size_t WaitingCapacity = 32;
constexpr Vec3 ChestOffset{0.0f, 1.2f, 0.0f};
constexpr float PointReached = 1.5f;   // metres, horizontal: a patrol point counts as reached
constexpr float HuntReached = 1.0f;

Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
float FlatDistance(const Vec3& a, const Vec3& b) { return Engine::Math::Magnitude(Flat(b - a)); }

// Perceive passes Collide when looking for new enemies and InSight passes Ignore when following
// one, so trigger volumes are treated differently in the two tests.
SightLine EyeLine(Engine::QueryTriggers triggers)
{
    // From eye height, so a low wall the player could shoot over does not hide an enemy.
    SightLine line;
    line.positionOffset = {0.0f, 1.6f, 0.0f};
    line.raycastOffset = {0.0f, 1.6f, 0.0f};
    line.targetOffset = {0.0f, 1.0f, 0.0f};
    line.ignoreLayerMask = 1u << 2;
    line.triggers = triggers;
    return line;
}

} // namespace

AutopilotBrain::AutopilotBrain(std::uint64_t seed) : m_random(seed)
{
    m_waiting.reserve(WaitingCapacity);
    // One default zone lets the brain see before any skill is applied.
    m_viewZones.push_back(AgentViewZone{});
}

void AutopilotBrain::ApplySkill(const BotSkillProfile& profile)
{
    // An empty list keeps the zones in use; with no zones the reaction time would stay infinite
    // and nobody would ever be noticed.
    if (!profile.m_ViewZones.empty()) {
        m_viewZones = profile.m_ViewZones;
    }
}

void AutopilotBrain::Reset()
{
    m_waiting.clear();
    m_target = nullptr;
    m_hunting = false;
    m_point = nullptr;
    m_path.Clear();
    m_corner = 0;
    // Zero makes the next WalkTo plan at once.
    m_repathTime = 0.0;
    m_progressTime = 0.0;
    m_intent = AutopilotIntent{};
}

const AutopilotIntent& AutopilotBrain::Think(RoundCharacter& self, const Vec3& eye, const Vec3& look, bool clipEmpty,
                                             double now)
{
    m_intent = AutopilotIntent{};
    Perceive(self, now);
    if (m_target.Get()) {
        Attack(self, eye, look, now);
    }
    // Tested again rather than with else, because Attack may just have given up the target; Patrol
    // then fills this same frame.
    if (!m_target.Get()) {
        Patrol(self, now);
    }
    m_intent.reload = clipEmpty;
    m_intent.fire = m_intent.fire && !clipEmpty;
    // Has to come last, as it reads the move chosen above.
    WatchProgress(self.GetTransform().GetPosition(), now);
    return m_intent;
}

// --- perception (the bot agent's rules) -----------------------------------------------------------

void AutopilotBrain::Perceive(RoundCharacter& self, double now)
{
    if (m_target.Get() && !RoundNpcAgent::IsTargetFor(&self, m_target.Get())) {
        m_target = nullptr;
        m_hunting = false;
    }
    if (m_target.Get()) {
        return;
    }
    for (const Waiting& w : m_waiting) {
        // The first due entry in queue order wins, not the one due earliest. Sight is not tested
        // again here; Attack does that in the same frame.
        if (w.due <= now && RoundNpcAgent::IsTargetFor(&self, w.character.Get())) {
            m_target = w.character;
            // `w` lives in this vector, so it is copied first and the loop is left right after.
            m_waiting.clear();
            return;
        }
    }
    const Game::TeamManager* teams = Game::TeamManager::Instance();
    const Game::TeamMember* mine = self.TeamMember();
    if (!teams || !mine) {
        return;
    }
    const SightLine line = EyeLine(Engine::QueryTriggers::Collide);
    ConeScan cones(self.GetTransform(), line);
    for (const Game::TeamCharacters& team : teams->CharacterMap()) {
        if (team.team == mine->Team()) {
            continue;
        }
        for (const Engine::Ref<RoundCharacter>& ref : team.characters) {
            RoundCharacter* character = ref.Get();
            if (!RoundNpcAgent::IsTargetFor(&self, character)) {
                continue;
            }
            // As the agent's scan: the least reaction time of the zones that see it, one line.
            cones.Aim(character->GetTransform());
            // Infinity stands for "no zone sees it". If zones of 0.5 s and 0.2 s both contain the
            // character, 0.2 wins, and at now = 10 it falls due at 10.2.
            float reaction = std::numeric_limits<float>::infinity();
            for (const AgentViewZone& zone : m_viewZones) {
                if (cones.Within(zone.Angle(), zone.Distance())) {
                    reaction = std::min(reaction, zone.ReactionTime());
                }
            }
            if (reaction == std::numeric_limits<float>::infinity()) {
                continue;
            }
            // A sighting that could change nothing queued (due no sooner, or no room) casts no line.
            const double due = now + reaction;
            auto it = std::find_if(m_waiting.begin(), m_waiting.end(),
                                   [character](const Waiting& w) { return w.character.Get() == character; });
            const bool queued = it != m_waiting.end();
            // Queued for 10.2 and seen again at 10.1 with 0.2 s gives 10.3, so the entry stands;
            // staying in view doesn't push the reaction back.
            if ((queued && it->due <= due) || (!queued && m_waiting.size() >= WaitingCapacity) ||
                !MovementUtility::IsInSight(self.GetTransform(), line, character->GetTransform())) {
                continue;
            }
            if (queued) {
                it->due = due;
            } else {
                m_waiting.push_back({Engine::Ref<RoundCharacter>(character), due});
            }
        }
    }
}

bool AutopilotBrain::InSight(const RoundCharacter& self, const RoundCharacter& target) const
{
    const Vec3 d = target.GetTransform().GetPosition() - self.GetTransform().GetPosition();
    // Squares are compared to save a root: nearer than 3 m (under 9) counts as seen, even with
    // something in between.
    if (Engine::Math::SqrMagnitude(d) < m_TargetInSightForceDistance * m_TargetInSightForceDistance) {
        return true;
    }
    return MovementUtility::IsInSight(self.GetTransform(), EyeLine(Engine::QueryTriggers::Ignore), target.GetTransform());
}

// --- attack (the attack behaviour's rules, answered as input) ---------------------------------------

void AutopilotBrain::Attack(RoundCharacter& self, const Vec3& eye, const Vec3& look, double now)
{
    const RoundCharacter& target = *m_target.Get();
    const Vec3 position = self.GetTransform().GetPosition();
    const Vec3 targetPosition = target.GetTransform().GetPosition();
    if (InSight(self, target)) {
        m_lastTargetPosition = targetPosition;
        m_hunting = true;
        m_intent.aim = true;
        m_intent.aimPoint = targetPosition + ChestOffset;
        const Vec3 toTarget = m_intent.aimPoint - eye;
        const float distance = Engine::Math::Magnitude(toTarget);
        // Measured against the current look, not the wanted one, so firing waits until the view
        // has turned to within m_FireAngle.
        m_intent.fire = distance <= m_MaxAttackDistance && MovementUtility::AngleBetween(look, toTarget) <= m_FireAngle;
        if (FlatDistance(position, targetPosition) > m_StrafeDistance) {
            // The result is ignored: without a path the bot stands still but goes on aiming and
            // firing.
            WalkTo(position, targetPosition, now);
            return;
        }
        if (now >= m_strafeTime) {
            m_strafeSide = m_random.Value() < 0.5f ? -1.0f : 1.0f;
            m_strafeTime = now + m_random.RangeFloat(1.0f, 3.0f);
        }
        // Up crossed with the level direction to the target gives a sideways unit vector: a target
        // along +z gives +x, and m_strafeSide picks the sign.
        const Vec3 side = Engine::Math::Cross(Engine::Math::Up, Engine::Math::Normalized(Flat(toTarget)));
        m_intent.move = side * m_strafeSide;
        return;
    }
    // Lost: hunt the last known position, then go back to patrolling.
    if (!m_hunting || FlatDistance(position, m_lastTargetPosition) < HuntReached ||
        !WalkTo(position, m_lastTargetPosition, now)) {
        m_target = nullptr;
        m_hunting = false;
        m_intent.move = Vec3(0.0f);
        return;
    }
    m_intent.run = true;
}

// --- patrol -----------------------------------------------------------------------------------------

void AutopilotBrain::ChoosePoint(const Vec3& from)
{
    const Game::MapManager* maps = Game::MapManager::Instance();
    const Game::Map* map = maps ? maps->CurrentMap() : nullptr;
    if (!map || map->BotPoints().empty()) {
        m_point = nullptr;
        return;
    }
    const auto& points = map->BotPoints();
    const int count = static_cast<int>(points.size());
    // A point other than the one we stand at, when there is one.
    for (int attempt = 0; attempt < 4; ++attempt) {
        Game::SpawnPoint* point = points[static_cast<std::size_t>(m_random.RangeInt(0, count))].Get();
        if (point && (count == 1 || FlatDistance(from, point->GetTransform().GetPosition()) >= PointReached)) {
            m_point = point;
            return;
        }
    }
    // Reached when four draws all failed. With two points and one underfoot that is (1/2)^4, about
    // 6%, and the first point is taken even if it is the near one.
    m_point = points.front();
}

void AutopilotBrain::Patrol(RoundCharacter& self, double now)
{
    const Vec3 position = self.GetTransform().GetPosition();
    const Game::SpawnPoint* point = m_point.Get();
    if (!point || FlatDistance(position, point->GetTransform().GetPosition()) < PointReached) {
        ChoosePoint(position);
        point = m_point.Get();
    }
    if (!point) {
        return;
    }
    if (!WalkTo(position, point->GetTransform().GetPosition(), now)) {
        m_point = nullptr;   // unreachable: another one next frame
        return;
    }
    m_intent.run = true;
}

bool AutopilotBrain::WalkTo(const Vec3& from, const Vec3& destination, double now)
{
    // Replans once a second, or sooner if the goal is over 1 m from the planned one; smaller
    // target steps add up until they pass that.
    if (now >= m_repathTime || FlatDistance(destination, m_pathDestination) > 1.0f) {
        m_pathDestination = destination;
        m_repathTime = now + m_RepathSeconds;
        // Corner 0 is the start of the path, where the bot already stands.
        m_corner = 1;
        if (!Engine::Navigation::CalculatePath(from, destination, Engine::NavArea::AllAreas, m_path)) {
            // The empty path remembers the failure, so calls for the same goal return false
            // without a new search until the next replan.
            m_path.Clear();
        }
    }
    const std::vector<Vec3>& corners = m_path.GetCorners();
    if (corners.empty()) {
        return false;
    }
    while (m_corner < corners.size() && FlatDistance(from, corners[m_corner]) < m_CornerReached) {
        ++m_corner;
    }
    if (m_corner >= corners.size()) {
        // The end of a partial path short of the destination leads nowhere further.
        m_intent.move = Vec3(0.0f);
        return FlatDistance(from, destination) < PointReached;
    }
    const Vec3 way = Flat(corners[m_corner] - from);
    // Under a millimetre there is no usable direction to normalize.
    m_intent.move = Engine::Math::SqrMagnitude(way) > 1e-6f ? Engine::Math::Normalized(way) : Vec3(0.0f);
    return true;
}

// The stuck clock restarts when no move is wanted or the bot gets over 0.3 m from the remembered
// spot. Anchored at 20.0 and still within 0.3 m at 23.1, it counts as stuck.
void AutopilotBrain::WatchProgress(const Vec3& position, double now)
{
    if (Engine::Math::SqrMagnitude(m_intent.move) < 1e-6f ||
        FlatDistance(position, m_progressPosition) > m_StuckDistance) {
        m_progressPosition = position;
        m_progressTime = now;
        return;
    }
    if (now - m_progressTime > m_StuckSeconds) {
        // Held up by geometry or a teammate: another point, another side, a fresh path.
        ChoosePoint(position);
        m_strafeSide = -m_strafeSide;
        m_repathTime = 0.0;
        m_progressTime = now;
    }
}

} // namespace Controller::Bots
