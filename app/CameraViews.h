#pragma once
// CameraViews: the enabled cameras' view volumes, for the animation step to tell which
// characters someone may see (AnimationSystem::SetViews). Headless runs have cameras too.
#include "engine/animation/AnimationSystem.h"

#include <array>

namespace App {

class CameraViews final : public Engine::IViewSet {
public:
    void Prepare() override;
    bool Sees(const Engine::Vec3& center, float radius) const override;

private:
    static constexpr int MaxViews = 8;
    using Frustum = std::array<Engine::Vec4, 6>;   // inward planes, normalised
    std::array<Frustum, MaxViews> m_frusta{};
    int m_count = 0;
    bool m_seeAll = false;   // more cameras than fit, or one whose planes make no sense
};

} // namespace App
