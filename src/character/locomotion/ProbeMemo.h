#pragma once
// ProbeMemo: the answer to one of a character's physics probes, kept while neither the question
// nor anything the probe can hit has changed (Physics::GetQueryRevision of the probe's layers).
// A character standing still asks the same questions every step; it then reads the answers back.
//
//   ProbeMemo<SweepQuestion, SweepAnswer> memo;
//   const SweepAnswer& a = memo.Get(question, question.layers, [&] { return Sweep(question); });
#include "engine/math/Types.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Controller::Character {

template <typename Question, typename Answer>
class ProbeMemo {
public:
    template <typename Compute>
    const Answer& Get(const Question& question, std::uint32_t layerMask, Compute&& compute)
    {
        const std::uint64_t revision = Engine::Physics::GetQueryRevision(layerMask);
        for (Entry& entry : m_entries) {
            if (entry.known && entry.revision == revision && entry.question == question) {
                return entry.answer;
            }
        }
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        entry.answer = compute();
        entry.question = question;
        entry.revision = revision;
        entry.known = true;
        return entry.answer;
    }

private:
    struct Entry {
        Question question{};
        Answer answer{};
        std::uint64_t revision = 0;
        bool known = false;
    };
    // Two answers: a character at rest settles into a cycle of two positions a float step
    // apart (the snapping probe measures the ground from either one as the other).
    std::array<Entry, 2> m_entries{};
    std::size_t m_next = 0;
};

// A sphere swept from origin along direction.
struct SweepQuestion {
    Engine::Vec3 origin{0.0f};
    Engine::Vec3 direction{0.0f};
    float radius = 0.0f;
    float length = 0.0f;
    std::uint32_t layers = 0;
    friend bool operator==(const SweepQuestion&, const SweepQuestion&) = default;
};

struct SweepAnswer {
    bool hit = false;
    Engine::RaycastHit info;
};

// The body capsule, placed at target, pushed out of the scenery.
struct PenetrationQuestion {
    Engine::Vec3 target{0.0f};
    Engine::Vec3 bodyPosition{0.0f};
    Engine::Vec3 capsulePosition{0.0f};
    Engine::Quat capsuleRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Engine::Vec3 capsuleScale{1.0f};
    Engine::ColliderShape capsule;
    std::uint32_t layers = 0;
    friend bool operator==(const PenetrationQuestion&, const PenetrationQuestion&) = default;
};

// The probes of one character's locomotion step.
struct LocomotionProbes {
    ProbeMemo<SweepQuestion, SweepAnswer> grounded;   // the long grounded probe; the short one is read off it
    ProbeMemo<SweepQuestion, SweepAnswer> snapping;
    ProbeMemo<PenetrationQuestion, Engine::Vec3> penetration;
};

} // namespace Controller::Character
