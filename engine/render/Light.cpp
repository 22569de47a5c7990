/*
 * Keeps lights and render settings listed while they are enabled and picks the front entry of each
 * list as the active one. Current copies the active settings, or returns the defaults.
 */
#include "engine/render/Light.h"

namespace Engine {

// Disabling the front light moves the last one into its slot: of A, B, C without A, Main returns
// C.
Light* Light::Main()
{
    const auto& items = EnabledList<Light>::Items();
    return items.empty() ? nullptr : items.front();
}
void Light::OnEnable() { EnabledList<Light>::Add(*this); }
void Light::OnDisable() { EnabledList<Light>::Remove(*this); }

RenderSettings* RenderSettings::Active()
{
    const auto& items = EnabledList<RenderSettings>::Items();
    return items.empty() ? nullptr : items.front();
}
Environment RenderSettings::Current()
{
    Environment e;
    if (const RenderSettings* s = Active()) {
        e.ambient = s->m_AmbientColor;
        e.fog = s->m_Fog;
        e.fogColor = s->m_FogColor;
        e.fogStart = s->m_FogStart;
        e.fogEnd = s->m_FogEnd;
    }
    return e;
}

void RenderSettings::OnEnable() { EnabledList<RenderSettings>::Add(*this); }
void RenderSettings::OnDisable() { EnabledList<RenderSettings>::Remove(*this); }

} // namespace Engine
