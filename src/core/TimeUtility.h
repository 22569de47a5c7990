#pragma once
// TimeUtility: frame-rate normalisation. A frame's delta in frames of a 60 Hz step, so that
// per-frame decays tuned at 60 Hz hold at any frame rate.
//
//   force *= std::pow(decay, TimeUtility::GetFramerateDeltaTime(Time::DeltaTime()));
namespace Controller::Utils {

struct TimeUtility {
    static constexpr float GetFramerateDeltaTime(float deltaTime) { return deltaTime * 60.0f; }
};

} // namespace Controller::Utils
