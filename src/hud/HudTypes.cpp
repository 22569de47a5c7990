/*
 * Registers the HUD components with the engine's type registry, tying each type and its settable
 * fields to the string names that data uses, as in the JSON samples in the headers. The strings
 * are therefore a contract of their own: renaming a C++ member leaves data working as long as its
 * string stays, while changing a string breaks data that uses it. A new public setting needs a
 * Field line here before data can reach it by name.
 */
#include "src/hud/HudTypes.h"

#include "src/hud/AutoShootingMonitor.h"
#include "src/hud/CharacterMonitor.h"
#include "src/hud/CrosshairsMonitor.h"
#include "src/hud/DamageIndicator.h"
#include "src/hud/HealthMonitor.h"
#include "src/hud/HitmarkerMonitor.h"
#include "src/hud/ItemSlotMonitor.h"

#include "engine/data/TypeRegistry.h"

namespace Hud {

void RegisterHudTypes(Engine::TypeRegistry& r)
{
    // The shared base comes first, ahead of the types that name it in Base.
    r.Component<CharacterMonitor>("CharacterMonitor");
    r.Component<HealthMonitor>("HealthMonitor")
        .Base<CharacterMonitor>()
        .Field("m_TextValue", &HealthMonitor::m_TextValue)
        .Field("m_ImageValue", &HealthMonitor::m_ImageValue)
        .Field("m_ShowAsPercents", &HealthMonitor::m_ShowAsPercents);
    r.Component<HitmarkerMonitor>("HitmarkerMonitor")
        .Base<CharacterMonitor>()
        .Field("m_TopLeft", &HitmarkerMonitor::m_TopLeft)
        .Field("m_TopRight", &HitmarkerMonitor::m_TopRight)
        .Field("m_BottomLeft", &HitmarkerMonitor::m_BottomLeft)
        .Field("m_BottomRight", &HitmarkerMonitor::m_BottomRight)
        .Field("m_DefaultColor", &HitmarkerMonitor::m_DefaultColor)
        .Field("m_KillColor", &HitmarkerMonitor::m_KillColor)
        .Field("m_Duration", &HitmarkerMonitor::m_Duration)
        .Field("m_StartPosition", &HitmarkerMonitor::m_StartPosition)
        .Field("m_EndPosition", &HitmarkerMonitor::m_EndPosition);
    r.Component<ItemSlotMonitor>("ItemSlotMonitor")
        .Base<CharacterMonitor>()
        .Field("m_SlotUI", &ItemSlotMonitor::m_SlotUI)
        .Field("m_Icon", &ItemSlotMonitor::m_Icon)
        .Field("m_LoadedCount", &ItemSlotMonitor::m_LoadedCount)
        .Field("m_UnloadedCount", &ItemSlotMonitor::m_UnloadedCount);
    // m_DefaultColor is this class's own member, separate from the one in HitmarkerMonitor: the
    // two share a name but start with different alpha, 0.9 here and 1 there.
    r.Component<CrosshairsMonitor>("CrosshairsMonitor")
        .Base<CharacterMonitor>()
        .Field("m_RaycastLayerMask", &CrosshairsMonitor::m_RaycastLayerMask)
        .Field("m_Crosshair", &CrosshairsMonitor::m_Crosshair)
        .Field("m_DefaultColor", &CrosshairsMonitor::m_DefaultColor)
        .Field("m_TargetColor", &CrosshairsMonitor::m_TargetColor);
    r.Component<AutoShootingMonitor>("AutoShootingMonitor")
        .Base<CharacterMonitor>()
        .Field("m_Toggle", &AutoShootingMonitor::m_Toggle);
    // Has no fields because its state is set at run time by OnCreate, Initialize and the monitor.
    // It still needs a name, so that the root of an indicator template can carry it.
    r.Component<DamageIndicator>("DamageIndicator");
    // The spelling m_IndicatorVisiblityTime below is the key data has to use, so correcting it
    // means changing the data as well.
    r.Component<DamageIndicatorMonitor>("DamageIndicatorMonitor")
        .Base<CharacterMonitor>()
        .Field("m_AlwaysShowIndicator", &DamageIndicatorMonitor::m_AlwaysShowIndicator)
        .Field("m_FollowAttacker", &DamageIndicatorMonitor::m_FollowAttacker)
        .Field("m_IndicatorTemplate", &DamageIndicatorMonitor::m_IndicatorTemplate)
        .Field("m_IndicatorAngleThreshold", &DamageIndicatorMonitor::m_IndicatorAngleThreshold)
        .Field("m_IndicatorOffset", &DamageIndicatorMonitor::m_IndicatorOffset)
        .Field("m_IndicatorVisiblityTime", &DamageIndicatorMonitor::m_IndicatorVisiblityTime)
        .Field("m_IndicatorFadeTime", &DamageIndicatorMonitor::m_IndicatorFadeTime)
        .Field("m_PreparedIndicators", &DamageIndicatorMonitor::m_PreparedIndicators);
}

} // namespace Hud
