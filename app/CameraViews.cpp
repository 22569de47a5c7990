/*
 * Turns the enabled cameras' view-projection matrices into frustum planes and tests bounding
 * spheres against them. Prepare rebuilds the planes that Sees reads, so it has to run again after
 * cameras move or change.
 */
#include "CameraViews.h"

#include "engine/render/Camera.h"

#include <cmath>

namespace App {

void CameraViews::Prepare()
{
    m_count = 0;
    m_seeAll = false;
    for (const Engine::Camera* camera : Engine::EnabledList<Engine::Camera>::Items()) {
        if (m_count == MaxViews) {
            m_seeAll = true;
            return;
        }
        // Planes of GL clip space read off the rows of the view-projection matrix.
        const Engine::Mat4 m = camera->GetViewProjectionMatrix();
        const auto row = [&m](int r) { return Engine::Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
        Frustum& f = m_frusta[static_cast<std::size_t>(m_count++)];
        for (int axis = 0; axis < 3; ++axis) {
            f[static_cast<std::size_t>(axis * 2)] = row(3) + row(axis);
            f[static_cast<std::size_t>(axis * 2 + 1)] = row(3) - row(axis);
        }
        for (Engine::Vec4& plane : f) {
            const float length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
            // Written as a negated comparison so that a NaN length is caught as well as zero;
            // dividing by either would spoil the plane.
            if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(plane.w)) {
                m_seeAll = true;
                return;
            }
            plane /= length;
        }
    }
}

bool CameraViews::Sees(const Engine::Vec3& center, float radius) const
{
    if (m_seeAll) {
        return true;
    }
    for (int i = 0; i < m_count; ++i) {
        bool inside = true;
        for (const Engine::Vec4& p : m_frusta[static_cast<std::size_t>(i)]) {
            // Signed distance to the plane: with radius 1, a centre at -0.5 still reaches inside,
            // one at -1.5 does not.
            if (p.x * center.x + p.y * center.y + p.z * center.z + p.w < -radius) {
                inside = false;
                break;
            }
        }
        if (inside) {
            return true;
        }
    }
    // With no enabled camera the loop never runs and nothing is seen.
    return false;
}

} // namespace App
