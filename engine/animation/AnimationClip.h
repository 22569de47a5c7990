#pragma once
// AnimationClip: a designed pose or cycle, authored as a data asset.
//
//   { "type": "AnimationClip", "m_Length": 1.0, "m_Loop": true,
//     "m_Curves": [ { "m_Bone": "LeftUpperLeg", "m_Interpolation": "Slerp",
//                     "m_Keys": [ { "m_Time": 0, "m_Euler": [30, 0, 0] },
//                                 { "m_Time": 0.5, "m_Euler": [-30, 0, 0] } ] } ],
//     "m_RootMotion": [ { "m_Time": 0, "m_Position": [0, 0, 0] }, { "m_Time": 1, "m_Position": [0, 0, 1.4] } ],
//     "m_Events": [ { "m_Time": 0.25, "m_Name": "OnFootstep" } ] }
//
// Curves hold local bone rotations per human bone as Euler degrees (pitch, yaw, roll). Linear
// interpolates the angles themselves (so a key may spin past 180 degrees), Slerp takes the
// shortest way between the rotations, Step holds each key. A looping clip interpolates from its
// last key back to its first across the wrap. The root motion curve is the character's position
// in its own facing space; only its change per update is used (see Animator::GetDeltaPosition).
// Events fire once when the playing time crosses them.
//
// m_Length 0 means "up to the last key". A clip whose length is still 0 is a static pose; it
// keeps time as if it lasted one second (exit times and events stay meaningful).
//
// Keys are sorted and converted once, on first use (Prepare); authoring problems are logged
// then, once per clip, and listed by Validate.
#include "engine/animation/HumanBone.h"
#include "engine/core/Reflected.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Engine {

enum class RotationInterpolation : std::uint8_t { Linear, Slerp, Step };

struct RotationKey : Reflected {
    float m_Time = 0.0f;
    Vec3 m_Euler{0.0f};
};

struct BoneCurve : Reflected {
    HumanBone m_Bone = HumanBone::Hips;
    RotationInterpolation m_Interpolation = RotationInterpolation::Slerp;
    std::vector<RotationKey> m_Keys;
};

struct PositionKey : Reflected {
    float m_Time = 0.0f;
    Vec3 m_Position{0.0f};
};

struct ClipEvent : Reflected {
    float m_Time = 0.0f;
    std::string m_Name;
};

class AnimationClip : public DataAsset {
public:
    float m_Length = 0.0f;
    bool m_Loop = true;
    std::vector<BoneCurve> m_Curves;
    std::vector<PositionKey> m_RootMotion;
    std::vector<ClipEvent> m_Events;

    // An event as played: where it sits in the cycle (0..1) and what it is called.
    struct Event {
        float fraction;
        const std::string* name;
    };

    // Sorts and converts the keys (once; safe to call from any thread). Every query prepares:
    // once built, one load, inline (bones times characters each frame).
    void Prepare() const
    {
        if (!m_ready.load(std::memory_order_acquire)) {
            PrepareOnce();
        }
    }

    float GetLength() const;          // seconds; 0 for a static pose
    float GetCycleDuration() const;   // seconds of one cycle for timekeeping: the length, or 1
    bool IsLooping() const { return m_Loop; }
    HumanBoneMask GetAnimatedBones() const;
    // Animated bones that hold one rotation all through (a curve of one key).
    HumanBoneMask GetConstantBones() const;
    bool HasRootMotion() const;

    // Local rotation of `bone` at `time` seconds (wrapped for a loop, clamped otherwise).
    // Returns false, leaving `out` alone, when the clip does not animate the bone.
    bool SampleRotation(HumanBone bone, float time, Quat& out) const;
    // The same for every bone of `mask` the clip animates, into out[bone]: the time is wrapped
    // once and curves keyed at the same times find their keys once. Returns the bones written.
    HumanBoneMask SampleRotations(HumanBoneMask mask, float time, std::span<Quat, HumanBoneCount> out) const;
    // Root position at a normalized time that keeps counting across cycles (1.5 = halfway
    // through the second cycle): a looping clip adds one whole cycle's travel per wrap.
    Vec3 SampleRootPosition(float normalizedTime) const;

    // Events sorted by fraction.
    std::span<const Event> GetEvents() const;
    // Calls fn(event) for each event whose cycle position lies in (from, to], both normalized
    // times that keep counting across cycles. A looping clip's events repeat every cycle; each
    // still fires once per call however many cycles the span covers.
    template <typename Fn>
    void ForEachEventCrossed(float from, float to, Fn&& fn) const;

    // Authoring problems ("Animation/Walk: curve 2 (LeftFoot): ..."), appended.
    void Validate(std::vector<std::string>& problems) const;

private:
    struct Curve {
        HumanBone bone;
        RotationInterpolation interpolation;
        std::uint32_t first;
        std::uint32_t count;
        std::uint32_t times;   // index of its key times among the clip's distinct ones
    };
    // Key times that one or more curves share (a clip keys most of its bones together).
    struct KeyTimes {
        std::uint32_t first;   // into keyTimes
        std::uint32_t count;
    };
    // Where a time falls among a curve's keys: between a and b at f, or on key `a` alone.
    // No member initialisers: a sample keeps an uninitialised array of them.
    struct Segment {
        std::uint32_t a;
        std::uint32_t b;
        float f;
        bool hold;
    };
    // The turn from a key to the next one of its curve (a loop's last key: to the first), as the
    // slerp between them works it out: what does not depend on where in between is kept.
    struct SlerpSpan {
        Quat to{1.0f, 0.0f, 0.0f, 0.0f};   // the next key, on the near side
        float angle = 0.0f;
        float sinAngle = 0.0f;
        bool linear = true;                 // keys this close are blended linearly
    };
    static SlerpSpan SpanBetween(const Quat& from, const Quat& to);
    static Quat SlerpAlong(const Quat& from, const SlerpSpan& span, float f);
    // The time wrapped (a loop) or clamped into the clip; then the segment of a set of key times.
    float LocalTime(float time) const;
    Segment SegmentAt(const KeyTimes& times, float localTime) const;
    Quat Interpolate(const Curve& curve, const Segment& segment) const;

    struct Prepared {
        std::vector<Curve> curves;
        std::vector<KeyTimes> distinctTimes;
        std::vector<float> keyTimes;
        std::vector<Quat> keyRotations;
        std::vector<SlerpSpan> keySpans;   // parallel to keyRotations
        std::vector<Vec3> keyEulers;
        std::array<std::int16_t, HumanBoneCount> curveOfBone{};
        std::vector<float> rootTimes;
        std::vector<Vec3> rootPositions;
        std::vector<Event> events;
        std::vector<std::string> problems;
        float length = 0.0f;
        HumanBoneMask animated = 0;
        HumanBoneMask constant = 0;
    };

    void PrepareOnce() const;
    void Build() const;
    Vec3 RootPositionAt(float time) const;

    mutable std::once_flag m_once;
    mutable std::atomic<bool> m_ready{false};
    mutable Prepared m_prepared;
};

inline float AnimationClip::GetLength() const
{
    Prepare();
    return m_prepared.length;
}

inline float AnimationClip::GetCycleDuration() const
{
    Prepare();
    return m_prepared.length > 0.0f ? m_prepared.length : 1.0f;
}

inline HumanBoneMask AnimationClip::GetAnimatedBones() const
{
    Prepare();
    return m_prepared.animated;
}

inline HumanBoneMask AnimationClip::GetConstantBones() const
{
    Prepare();
    return m_prepared.constant;
}

inline bool AnimationClip::HasRootMotion() const
{
    Prepare();
    return !m_prepared.rootTimes.empty();
}

inline std::span<const AnimationClip::Event> AnimationClip::GetEvents() const
{
    Prepare();
    return m_prepared.events;
}

template <typename Fn>
void AnimationClip::ForEachEventCrossed(float from, float to, Fn&& fn) const
{
    if (!(to > from)) {
        return;
    }
    for (const Event& e : GetEvents()) {
        if (!m_Loop) {
            if (from < e.fraction && e.fraction <= to) {
                fn(e);
            }
            continue;
        }
        // First cycle position past `from`, counting cycles from zero.
        float k = std::floor(from - e.fraction) + 1.0f;
        if (k < 0.0f) {
            k = 0.0f;
        }
        if (k + e.fraction <= to) {
            fn(e);
        }
    }
}

} // namespace Engine
