#pragma once
// Light and RenderSettings: how the world is lit.
//
// One directional Light (the first enabled one) shines along its transform's +z. RenderSettings
// (the first enabled one, usually on the scene's root) holds the ambient colour and the distance
// fog; without one the defaults below apply.
//
//   {"rotation": [50, -30, 0], "components": [{"type": "Light", "m_Intensity": 1.0}]}
//   {"type": "RenderSettings", "m_AmbientColor": "#707A88", "m_FogEnd": 90}
#include "engine/core/Component.h"
#include "engine/math/Types.h"
#include "engine/render/EnabledList.h"

namespace Engine {

class Light : public Component {
public:
    Color m_Color{1.0f, 0.96f, 0.9f, 1.0f};
    float m_Intensity = 1.0f;

    static Light* Main();   // first enabled; null when none
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EnabledList<Light>;
    int m_listSlot = -1;
};

// The values the renderer uses: those of the active RenderSettings, else these defaults.
struct Environment {
    Color ambient{0.42f, 0.45f, 0.5f, 1.0f};
    bool fog = true;
    Color fogColor{0.56f, 0.71f, 0.84f, 1.0f};
    float fogStart = 40.0f;   // metres from the camera
    float fogEnd = 160.0f;
};

class RenderSettings : public Component {
public:
    Color m_AmbientColor = Environment{}.ambient;
    bool m_Fog = Environment{}.fog;
    Color m_FogColor = Environment{}.fogColor;
    float m_FogStart = Environment{}.fogStart;
    float m_FogEnd = Environment{}.fogEnd;

    static RenderSettings* Active();   // first enabled; null when none
    static Environment Current();
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EnabledList<RenderSettings>;
    int m_listSlot = -1;
};

} // namespace Engine
