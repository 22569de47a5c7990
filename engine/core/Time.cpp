#include "engine/core/Time.h"

#include "engine/core/World.h"

#include <algorithm>

namespace Engine {

void TimeState::BeginFrame(float realDelta)
{
    realDelta = std::max(realDelta, 0.0f);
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
void Time::SetTimeScale(float scale) { State().timeScale = std::max(scale, 0.0f); }
std::uint64_t Time::FrameCount() { return State().frameCount; }
int Time::TargetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
int Time::VSyncCount() { return State().vSyncCount; }
void Time::SetVSyncCount(int count) { State().vSyncCount = std::clamp(count, 0, 4); }
bool Time::InPhysicsStep() { return State().inPhysicsStep; }
int Time::PhysicsStepsThisFrame() { return State().physicsStepsThisFrame; }

} // namespace Engine
