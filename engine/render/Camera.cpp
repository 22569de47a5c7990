/*
 * Turns a camera's transform and lens fields into view and projection matrices, and uses them to
 * map world points to the screen and screen points back to world rays. Nothing is cached: each
 * call works from the current transform and Screen size. Enabling and disabling keep the camera in
 * the shared list that Main searches.
 */
#include "engine/render/Camera.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

Camera* Camera::Main()
{
    Camera* best = nullptr;
    bool bestClears = false;
    for (Camera* c : EnabledList<Camera>::Items()) {
        const bool clears = c->m_ClearFlags == CameraClear::Color;
        // Clearing colour outranks depth: a Color camera at depth 5 beats a DepthOnly one at depth
        // 0. On a full tie the earlier list entry stays.
        if (!best || (clears && !bestClears) || (clears == bestClears && c->m_Depth < best->m_Depth)) {
            best = c;
            bestClears = clears;
        }
    }
    return best;
}

float Camera::GetAspect() const
{
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

Mat4 Camera::GetViewMatrix() const
{
    // Scale never applies to a view: rebuild the camera's pose from position and rotation.
    const Transform& t = GetTransform();
    const Mat4 pose = Math::TRS(t.GetPosition(), t.GetRotation(), Vec3(1.0f));
    return glm::inverse(pose);
}

Mat4 Camera::GetProjectionMatrix(float aspect) const
{
    // Left-handed view space (+z forward) into GL clip space (depth -1..1).
    const float nearPlane = m_NearClipPlane > 1e-4f ? m_NearClipPlane : 1e-4f;
    // Keeps far strictly beyond near, since equal planes would divide by zero in the projection.
    const float farPlane = m_FarClipPlane > nearPlane + 1e-3f ? m_FarClipPlane : nearPlane + 1e-3f;
    const float fov = Math::Clamp(m_FieldOfView, 1.0f, 179.0f) * Math::Deg2Rad;
    return glm::perspectiveLH_NO(fov, aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const { return GetViewportProjection()(world); }

Vec3 Camera::ViewportProjection::operator()(const Vec3& world) const
{
    const Vec4 view = this->view * Vec4(world, 1.0f);
    const Vec4 clip = projection * view;
    // Clip w equals the view-space z here, so this catches points level with the camera, where the
    // division has no usable result.
    if (std::abs(clip.w) < 1e-8f) {
        return Vec3(0.5f, 0.5f, view.z);
    }
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const
{
    const Vec3 v = WorldToViewportPoint(world);
    return Vec3(v.x * static_cast<float>(Screen::Width()), v.y * static_cast<float>(Screen::Height()), v.z);
}

ViewRay Camera::ViewportPointToRay(const Vec2& viewport) const
{
    const Mat4 inverse = glm::inverse(GetProjectionMatrix(GetAspect()) * GetViewMatrix());
    const Vec2 ndc = viewport * 2.0f - Vec2(1.0f);
    Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f);
    Vec4 farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
    // Undoing a perspective projection leaves w other than 1, so both points need this division
    // before they are world positions.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    // The ray starts at the camera, as picking expects, and passes through the pixel.
    const Vec3 origin = GetTransform().GetPosition();
    return {origin, Math::Normalized(Vec3(farPoint) - Vec3(nearPoint))};
}

ViewRay Camera::ScreenPointToRay(const Vec2& pixel) const
{
    // On a screen 1920 pixels wide, x = 480 becomes 0.25 here and -0.5 in clip space.
    return ViewportPointToRay(Vec2(pixel.x / static_cast<float>(Screen::Width()),
                                   pixel.y / static_cast<float>(Screen::Height())));
}

void Camera::OnEnable() { EnabledList<Camera>::Add(*this); }
void Camera::OnDisable() { EnabledList<Camera>::Remove(*this); }

} // namespace Engine
