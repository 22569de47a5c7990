#include "engine/core/Time.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float TimeState::SanitiseScale(float scale)
{
    // NaN would poison every clock for good, and an infinite scale would never drain the physics
    // accumulator; past a hundred the fixed steps of one frame already outrun any machine.
    return std::isnan(scale) ? 0.0f : std::clamp(scale, 0.0f, MaxTimeScale);
}

void TimeState::BeginFrame(float realDelta)
{
    // A clock that went backwards or reports nonsense counts as no time at all.
    if (!std::isfinite(realDelta) || realDelta < 0.0f) {
        realDelta = 0.0f;
    }
    timeScale = SanitiseScale(timeScale);
    unscaledDeltaTime = realDelta;
    unscaledTime += realDelta;
    deltaTime = std::min(realDelta, maximumDeltaTime) * timeScale;
    time += deltaTime;
    // Exponential smoothing over roughly the last ten frames.
    smoothDeltaTime = frameCount == 0 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2f;
    ++frameCount;
    physicsStepsThisFrame = 0;
}

namespace {
TimeState& State() { return World::Current().GetTime(); }
}

float Time::DeltaTime()
{
    const TimeState& t = State();
    return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::SmoothDeltaTime() { return State().smoothDeltaTime; }
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }
double Time::Now() { return State().time; }
double Time::UnscaledNow() { return State().unscaledTime; }
double Time::FixedNow() { return State().fixedTime; }
float Time::TimeScale() { return State().timeScale; }
void Time::SetTimeScale(float scale) { State().timeScale = TimeState::SanitiseScale(scale); }
std::uint64_t Time::FrameCount() { return State().frameCount; }
int Time::TargetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
int Time::VSyncCount() { return State().vSyncCount; }
void Time::SetVSyncCount(int count) { State().vSyncCount = std::clamp(count, 0, 4); }
bool Time::InPhysicsStep() { return State().inPhysicsStep; }
int Time::PhysicsStepsThisFrame() { return State().physicsStepsThisFrame; }

} // namespace Engine
