/*
 * Turns a clip's authored curves, root motion and events into flat sorted arrays, then samples
 * rotations and root positions from them. The first query that calls Prepare runs Build under the
 * once flag, which fills m_prepared; after that the samplers only read it. A rotation sample
 * brings the time into the clip (LocalTime), finds the keys around it (SegmentAt) and blends them
 * (Interpolate). These three and RootPositionAt do not prepare, so their callers must do so first.
 * Keys edited after the first query do not change the samples.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace Engine {

namespace {

// Where t falls among sorted key times: index of the last key at or before t (-1 if before all).
int SegmentOf(const float* times, std::uint32_t count, float t)
{
    // upper_bound finds the first key after t, so among keys at equal times the last one counts:
    // with times 0, 0.5, 0.5, 1 and t = 0.5 the result is 2.
    const float* it = std::upper_bound(times, times + count, t);
    return static_cast<int>(it - times) - 1;
}

// Compares bit patterns, with no tolerance: key times that differ by a rounding error are kept as
// separate sets, which costs one more search but changes no result.
bool SameTimes(const float* a, const float* b, std::uint32_t count)
{
    return std::memcmp(a, b, count * sizeof(float)) == 0;
}

std::string ClipLabel(const DataAsset& asset)
{
    return asset.GetAssetPath().empty() ? std::string("AnimationClip") : asset.GetAssetPath();
}

} // namespace

void AnimationClip::PrepareOnce() const
{
    // Threads that arrive during the build wait here until it is done. Build must not call
    // anything that calls Prepare: m_ready is still false then, and call_once would be entered
    // again on the same flag.
    std::call_once(m_once, [this] {
        Build();
        m_ready.store(true, std::memory_order_release);
    });
}

// Math::Slerp (glm's slerp, then normalised) step by step, with the parts that depend only on
// the two keys worked out once: the same result to the bit.
AnimationClip::SlerpSpan AnimationClip::SpanBetween(const Quat& from, const Quat& to)
{
    SlerpSpan span;
    span.to = to;
    float cosTheta = glm::dot(from, to);
    // q and -q are the same rotation; a negative dot product means the other sign lies nearer, so
    // the flip makes the slerp take the short way.
    if (cosTheta < 0.0f) {
        span.to = -to;
        cosTheta = -cosTheta;
    }
    // For nearly equal keys the sine of the angle approaches 0 and SlerpAlong would divide by it;
    // such spans are blended linearly and leave angle and sinAngle at 0.
    span.linear = cosTheta > 1.0f - glm::epsilon<float>();
    if (!span.linear) {
        span.angle = std::acos(cosTheta);
        span.sinAngle = std::sin(span.angle);
    }
    return span;
}

// `from` must be the key the span was made from, since the span keeps only the far end. Halfway
// through a span whose angle is 45 degrees both keys weigh sin(22.5) / sin(45), about 0.541.
Quat AnimationClip::SlerpAlong(const Quat& from, const SlerpSpan& span, float f)
{
    const float a = Math::Clamp01(f);
    const Quat& z = span.to;
    if (span.linear) {
        return glm::normalize(
            Quat(glm::mix(from.w, z.w, a), glm::mix(from.x, z.x, a), glm::mix(from.y, z.y, a), glm::mix(from.z, z.z, a)));
    }
    return glm::normalize((std::sin((1.0f - a) * span.angle) * from + std::sin(a * span.angle) * z) / span.sinAngle);
}

void AnimationClip::Build() const
{
    Prepared& p = m_prepared;
    // 0 is a valid curve index, so bones without a curve need -1.
    p.curveOfBone.fill(-1);
    const std::string label = ClipLabel(*this);
    auto problem = [&](std::string text) { p.problems.push_back(label + ": " + std::move(text)); };

    float lastTime = 0.0f;
    for (std::size_t c = 0; c < m_Curves.size(); ++c) {
        const BoneCurve& curve = m_Curves[c];
        const std::string where = fmt::format("curve {} ({})", c, HumanBoneName(curve.m_Bone));
        if (!IsValid(curve.m_Bone)) {
            problem(where + ": not a human bone; curve ignored");
            continue;
        }
        if (curve.m_Keys.empty()) {
            problem(where + ": no keys; curve ignored");
            continue;
        }
        // The earlier curve stays in p.curves and its key times in distinctTimes, but curveOfBone
        // no longer leads to it.
        if (p.curveOfBone[IndexOf(curve.m_Bone)] >= 0) {
            problem(where + ": the bone already has a curve; the later one is used");
        }
        std::vector<std::size_t> order(curve.m_Keys.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        bool sorted = true;
        for (std::size_t k = 1; k < curve.m_Keys.size(); ++k) {
            sorted = sorted && curve.m_Keys[k - 1].m_Time <= curve.m_Keys[k].m_Time;
        }
        if (!sorted) {
            problem(where + ": key times do not rise; keys sorted by time");
            // Sorts indices, so problems can still name a key by its authored position. Being
            // stable, it keeps two keys at one time in authored order, which makes them a jump
            // from the first to the second.
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return curve.m_Keys[a].m_Time < curve.m_Keys[b].m_Time; });
        }
        // keyTimes, keyEulers, keyRotations and keySpans grow by one entry per key, so `first`
        // serves as the offset into all four.
        Curve prepared{curve.m_Bone, curve.m_Interpolation, static_cast<std::uint32_t>(p.keyTimes.size()),
                       static_cast<std::uint32_t>(curve.m_Keys.size()), 0};
        for (std::size_t k : order) {
            const RotationKey& key = curve.m_Keys[k];
            float t = key.m_Time;
            if (t < 0.0f) {
                problem(fmt::format("{}: key {} at negative time {}; moved to 0", where, k, t));
                t = 0.0f;
            }
            p.keyTimes.push_back(t);
            p.keyEulers.push_back(key.m_Euler);
            p.keyRotations.push_back(Math::Euler(key.m_Euler));
            lastTime = std::max(lastTime, t);
        }
        // Curves keyed at the same times share them, so a sample finds its keys once for all.
        prepared.times = static_cast<std::uint32_t>(p.distinctTimes.size());
        for (std::uint32_t d = 0; d < p.distinctTimes.size(); ++d) {
            const KeyTimes& other = p.distinctTimes[d];
            if (other.count == prepared.count &&
                SameTimes(&p.keyTimes[other.first], &p.keyTimes[prepared.first], prepared.count)) {
                prepared.times = d;
                break;
            }
        }
        if (prepared.times == p.distinctTimes.size()) {
            p.distinctTimes.push_back({prepared.first, prepared.count});
        }
        // The last key's span leads back to the first, for the wrap of a loop; a lone key gets a
        // span to itself.
        for (std::uint32_t k = 0; k < prepared.count; ++k) {
            const std::uint32_t a = prepared.first + k;
            const std::uint32_t b = k + 1 < prepared.count ? a + 1 : prepared.first;
            p.keySpans.push_back(SpanBetween(p.keyRotations[a], p.keyRotations[b]));
        }
        p.curveOfBone[IndexOf(curve.m_Bone)] = static_cast<std::int16_t>(p.curves.size());
        p.curves.push_back(prepared);
        p.animated |= MaskOf(curve.m_Bone);
    }
    // Runs after all curves are in, so that a bone with duplicate curves is judged by the one in
    // use.
    for (std::size_t b = 0; b < HumanBoneCount; ++b) {
        const std::int16_t c = p.curveOfBone[b];
        if (c >= 0 && p.curves[static_cast<std::size_t>(c)].count == 1) {
            p.constant |= HumanBoneMask{1} << b;
        }
    }

    std::vector<std::size_t> rootOrder(m_RootMotion.size());
    std::iota(rootOrder.begin(), rootOrder.end(), std::size_t{0});
    std::stable_sort(rootOrder.begin(), rootOrder.end(),
                     [&](std::size_t a, std::size_t b) { return m_RootMotion[a].m_Time < m_RootMotion[b].m_Time; });
    if (!std::is_sorted(m_RootMotion.begin(), m_RootMotion.end(),
                        [](const PositionKey& a, const PositionKey& b) { return a.m_Time < b.m_Time; })) {
        problem("root motion: key times do not rise; keys sorted by time");
    }
    for (std::size_t k : rootOrder) {
        p.rootTimes.push_back(std::max(0.0f, m_RootMotion[k].m_Time));
        p.rootPositions.push_back(m_RootMotion[k].m_Position);
        lastTime = std::max(lastTime, p.rootTimes.back());
    }

    if (m_Length < 0.0f) {
        problem(fmt::format("m_Length {} is negative; the last key time is used", m_Length));
    }
    // Ignored curves do not count towards lastTime, but root motion does: with m_Length 0, curve
    // keys up to 0.8 and a root key at 1.0 the length is 1.0.
    p.length = m_Length > 0.0f ? m_Length : lastTime;

    for (std::size_t e = 0; e < m_Events.size(); ++e) {
        const ClipEvent& ev = m_Events[e];
        if (ev.m_Name.empty()) {
            problem(fmt::format("event {}: no name; event ignored", e));
            continue;
        }
        float fraction = p.length > 0.0f ? ev.m_Time / p.length : 0.0f;
        if (fraction < 0.0f || fraction > 1.0f) {
            problem(fmt::format("event {} ('{}') at {} s lies outside the clip; clamped", e, ev.m_Name, ev.m_Time));
            fraction = Math::Clamp01(fraction);
        }
        if (m_Loop && fraction >= 1.0f) {
            fraction = 0.0f;   // the end of a cycle is the start of the next
        }
        // Points into m_Events, which must not be resized or reassigned once the clip is prepared.
        p.events.push_back({fraction, &ev.m_Name});
    }
    // Needed even if the events were authored in order, since a loop's event at the end has just
    // moved to 0.
    std::stable_sort(p.events.begin(), p.events.end(), [](const Event& a, const Event& b) { return a.fraction < b.fraction; });

    for (const std::string& line : p.problems) {
        Log::Warning("{}", line);
    }
}

float AnimationClip::LocalTime(float time) const
{
    const float length = m_prepared.length;
    return m_Loop && length > 0.0f ? Math::Repeat(time, length) : Math::Clamp(time, 0.0f, length);
}

// The indices count from the start of the key set, not of keyTimes, so that curves sharing the
// times can share the segment. The set must hold at least one key; Build drops empty curves.
AnimationClip::Segment AnimationClip::SegmentAt(const KeyTimes& keys, float localTime) const
{
    const Prepared& p = m_prepared;
    Segment s{0, 0, 0.0f, true};
    const std::uint32_t n = keys.count;
    const std::uint32_t last = n - 1;
    if (n == 1) {
        return s;
    }
    const float* times = p.keyTimes.data() + keys.first;
    const float length = p.length;
    const bool wraps = m_Loop && length > 0.0f;
    float t = localTime;

    // The segment (a -> b) holding t; a looping clip closes last -> first.
    const int i = SegmentOf(times, n, t);
    float ta = 0.0f;
    float tb = 0.0f;
    if (i >= 0 && static_cast<std::uint32_t>(i) < last) {
        s.a = static_cast<std::uint32_t>(i);
        s.b = s.a + 1;
        ta = times[s.a];
        tb = times[s.b];
    } else if (wraps && (i < 0 || times[last] < length)) {
        // With length 1 and keys at 0.25 and 0.75 the closing segment runs from 0.75 to 1.25. Time
        // 0.9 gives f = 0.3; time 0.1 comes before the first key, is moved to 1.1 and gives f =
        // 0.7.
        s.a = last;
        s.b = 0;
        ta = times[last];
        tb = times[0] + length;
        if (i < 0) {
            t += length;
        }
    } else {
        // Nothing to blend with: the first key holds before its time, the last one after it.
        s.a = i < 0 ? 0u : last;
        return s;
    }
    const float span = tb - ta;
    // A closing segment can be empty when keys lie past the length: keys at 0.5 and 1.5 with
    // length 1 both land on 1.5, and f = 1 picks the first key.
    s.f = span > 0.0f ? Math::Clamp01((t - ta) / span) : 1.0f;
    s.hold = false;
    return s;
}

Quat AnimationClip::Interpolate(const Curve& curve, const Segment& s) const
{
    const Prepared& p = m_prepared;
    const std::uint32_t a = curve.first + s.a;
    if (s.hold || curve.interpolation == RotationInterpolation::Step) {
        return p.keyRotations[a];
    }
    if (curve.interpolation == RotationInterpolation::Linear) {
        // Blending the angles keeps whole turns: from 0 to 360 degrees, f = 0.5 gives 180, where
        // the rotations of the two keys are the same.
        const Vec3 ea = p.keyEulers[a];
        const Vec3 eb = p.keyEulers[curve.first + s.b];
        return Math::Euler(ea + (eb - ea) * s.f);
    }
    // The span of key a always ends at s.b, as SegmentAt pairs a key only with its successor or
    // the last with the first.
    return SlerpAlong(p.keyRotations[a], p.keySpans[a], s.f);
}

bool AnimationClip::SampleRotation(HumanBone bone, float time, Quat& out) const
{
    Prepare();
    const Prepared& p = m_prepared;
    if (!IsValid(bone) || p.curveOfBone[IndexOf(bone)] < 0) {
        return false;
    }
    const Curve& curve = p.curves[static_cast<std::size_t>(p.curveOfBone[IndexOf(bone)])];
    out = Interpolate(curve, SegmentAt(p.distinctTimes[curve.times], LocalTime(time)));
    return true;
}

HumanBoneMask AnimationClip::SampleRotations(HumanBoneMask mask, float time, std::span<Quat, HumanBoneCount> out) const
{
    Prepare();
    const Prepared& p = m_prepared;
    const HumanBoneMask sampled = mask & p.animated;
    if (sampled == 0) {
        return 0;
    }
    const float localTime = LocalTime(time);
    std::array<Segment, HumanBoneCount> segments;   // a clip has at most one curve per bone
    std::uint32_t found = 0;
    // Each round takes the lowest set bit as the bone index and clears it: mask 1010 in binary
    // visits bones 1 and 3.
    for (HumanBoneMask m = sampled; m != 0; m &= m - 1) {
        const auto b = static_cast<std::size_t>(std::countr_zero(m));
        const Curve& curve = p.curves[static_cast<std::size_t>(p.curveOfBone[b])];
        // Overridden curves leave their key times behind, so an index can exceed the array; such a
        // curve is searched on its own.
        if (curve.times >= segments.size()) {   // only after duplicate curves
            out[b] = Interpolate(curve, SegmentAt(p.distinctTimes[curve.times], localTime));
            continue;
        }
        const std::uint32_t bit = 1u << curve.times;
        // segments starts uninitialised; an entry may be read only once its bit in `found` is set.
        if ((found & bit) == 0) {
            segments[curve.times] = SegmentAt(p.distinctTimes[curve.times], localTime);
            found |= bit;
        }
        out[b] = Interpolate(curve, segments[curve.times]);
    }
    return sampled;
}

Vec3 AnimationClip::RootPositionAt(float time) const
{
    const Prepared& p = m_prepared;
    const std::uint32_t n = static_cast<std::uint32_t>(p.rootTimes.size());
    if (n == 0) {
        return Vec3(0.0f);
    }
    const int i = SegmentOf(p.rootTimes.data(), n, time);
    if (i < 0) {
        return p.rootPositions.front();
    }
    const auto a = static_cast<std::uint32_t>(i);
    if (a + 1 >= n) {
        return p.rootPositions.back();
    }
    const float span = p.rootTimes[a + 1] - p.rootTimes[a];
    const float f = span > 0.0f ? Math::Clamp01((time - p.rootTimes[a]) / span) : 1.0f;
    return p.rootPositions[a] + (p.rootPositions[a + 1] - p.rootPositions[a]) * f;
}

Vec3 AnimationClip::SampleRootPosition(float normalizedTime) const
{
    Prepare();
    const Prepared& p = m_prepared;
    if (p.rootTimes.empty() || p.length <= 0.0f) {
        return Vec3(0.0f);
    }
    if (!m_Loop) {
        return RootPositionAt(Math::Clamp01(normalizedTime) * p.length);
    }
    // floor also serves negative times: -0.25 is cycle -1 at 0.75. For a one second loop moving
    // 1.4 m, time 1.5 gives 1.4 + 0.7 = 2.1 m, with no jump back at the wrap.
    const float cycles = std::floor(normalizedTime);
    const Vec3 perCycle = RootPositionAt(p.length) - RootPositionAt(0.0f);
    return perCycle * cycles + RootPositionAt((normalizedTime - cycles) * p.length);
}

void AnimationClip::Validate(std::vector<std::string>& problems) const
{
    Prepare();
    problems.insert(problems.end(), m_prepared.problems.begin(), m_prepared.problems.end());
}

} // namespace Engine
