#pragma once
// Camera: a view of the world, drawn into the whole screen.
//
// Cameras draw in ascending m_Depth. The main camera clears colour and depth; an overlay camera
// (the first-person view of held items) clears only depth and draws only its culling mask's
// layers on top:
//
//   {"type": "Camera", "m_FieldOfView": 60, "m_CullingMask": 4294967231}          // all but layer 6
//   {"type": "Camera", "m_Depth": 1, "m_ClearFlags": "DepthOnly", "m_CullingMask": 64}
//
// The view looks along the transform's +z with +y up (left-handed world). This file is where the
// world meets GL clip space: GetViewMatrix and GetProjectionMatrix do the conversion.
#include "engine/core/Component.h"
#include "engine/math/Types.h"
#include "engine/render/EnabledList.h"

#include <cstdint>

namespace Engine {

enum class CameraClear : std::uint8_t { Color, DepthOnly, Nothing };

struct ViewRay {
    Vec3 origin;
    Vec3 direction;   // unit length
};

class Camera : public Component {
public:
    float m_FieldOfView = 60.0f;           // vertical, degrees
    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 500.0f;
    std::uint32_t m_CullingMask = 0xFFFFFFFFu;   // bit n draws layer n
    float m_Depth = 0.0f;
    CameraClear m_ClearFlags = CameraClear::Color;
    Color m_BackgroundColor{0.56f, 0.71f, 0.84f, 1.0f};

    // The camera with the lowest depth among those that clear colour (else the lowest overall);
    // null when none is enabled.
    static Camera* Main();

    bool SeesLayer(int layer) const { return (m_CullingMask >> (layer & 31)) & 1u; }
    float GetAspect() const;   // of the screen

    Mat4 GetViewMatrix() const;
    Mat4 GetProjectionMatrix(float aspect) const;
    Mat4 GetViewProjectionMatrix() const { return GetProjectionMatrix(GetAspect()) * GetViewMatrix(); }

    // Screen pixels have their origin at the bottom-left, y up (see Screen).
    // z of the result: distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;   // 0..1 across the screen
    // WorldToViewportPoint for many points of one frame: the camera's matrices are built once.
    struct ViewportProjection {
        Mat4 view;
        Mat4 projection;
        Vec3 operator()(const Vec3& world) const;
    };
    ViewportProjection GetViewportProjection() const { return {GetViewMatrix(), GetProjectionMatrix(GetAspect())}; }
    ViewRay ScreenPointToRay(const Vec2& pixel) const;
    ViewRay ViewportPointToRay(const Vec2& viewport) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EnabledList<Camera>;
    int m_listSlot = -1;
};

} // namespace Engine
