#pragma once
// Time of the running world. Game time is scaled and constant within a frame; physics runs at a
// fixed step from an accumulator. Read through the static facade:
//
//   position += velocity * Time::DeltaTime();    // inside a physics step this is the fixed step
//   Time::SetTimeScale(0);                       // stops game time and physics
#include <cstdint>

namespace Engine {

struct TimeState {
    double time = 0.0;               // game time at the start of this frame (scaled)
    double unscaledTime = 0.0;
    double fixedTime = 0.0;          // game time of the current (or last) physics step
    float deltaTime = 0.0f;          // scaled, capped frame delta
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    std::uint64_t frameCount = 0;
    int targetFrameRate = -1;        // -1: as fast as vsync allows
    int vSyncCount = 1;
    bool inPhysicsStep = false;
    double physicsAccumulator = 0.0;
    int physicsStepsThisFrame = 0;

    // Advances the clocks by one frame of `realDelta` seconds (a negative or non-finite delta
    // counts as zero).
    void BeginFrame(float realDelta);

    static constexpr float MaxTimeScale = 100.0f;
    static float SanitiseScale(float scale);   // into [0, MaxTimeScale]; NaN reads as 0
};

class Time {
public:
    static float DeltaTime();          // fixedDeltaTime inside a physics step
    static float UnscaledDeltaTime();
    static float SmoothDeltaTime();
    static float FixedDeltaTime();
    static double Now();               // game time
    static double UnscaledNow();
    static double FixedNow();
    static float TimeScale();
    static void SetTimeScale(float scale);   // clamped to 0..100 (NaN: 0)
    static std::uint64_t FrameCount();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int VSyncCount();
    static void SetVSyncCount(int count);
    static bool InPhysicsStep();
    static int PhysicsStepsThisFrame();
};

} // namespace Engine
