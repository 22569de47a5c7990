/*
 * Gives the type registry a table of names for the values of three rendering enums and the fields
 * of four component types. Each Component call returns an object whose Field calls chain, pairing
 * a string with a member pointer. The strings stand apart from the C++ identifiers, so renaming a
 * member leaves its registered name as it was.
 */
#include "engine/render/RenderTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

void RegisterRenderTypes(TypeRegistry& r)
{
    // The enum lists are written by hand: an enumerator added to MeshKind, RenderMode or
    // CameraClear has no registered name until it gets a pair here.
    r.Enum<MeshKind>("MeshKind", {{"Box", MeshKind::Box},
                                  {"Capsule", MeshKind::Capsule},
                                  {"Cylinder", MeshKind::Cylinder},
                                  {"Sphere", MeshKind::Sphere},
                                  {"Quad", MeshKind::Quad}});
    r.Enum<RenderMode>("RenderMode", {{"Opaque", RenderMode::Opaque},
                                      {"Decal", RenderMode::Decal},
                                      {"Transparent", RenderMode::Transparent},
                                      {"Additive", RenderMode::Additive}});
    r.Enum<CameraClear>("CameraClear", {{"Color", CameraClear::Color},
                                        {"DepthOnly", CameraClear::DepthOnly},
                                        {"Nothing", CameraClear::Nothing}});

    // m_Texture goes through PathField with PathKind::File, which marks its value as a file path;
    // the other fields are registered as plain values.
    r.Component<MeshRenderer>("MeshRenderer")
        .Field("m_Mesh", &MeshRenderer::m_Mesh)
        .Field("m_Color", &MeshRenderer::m_Color)
        .PathField("m_Texture", &MeshRenderer::m_Texture, PathKind::File)
        .Field("m_Mode", &MeshRenderer::m_Mode)
        .Field("m_Lit", &MeshRenderer::m_Lit);
    r.Component<Camera>("Camera")
        .Field("m_FieldOfView", &Camera::m_FieldOfView)
        .Field("m_NearClipPlane", &Camera::m_NearClipPlane)
        .Field("m_FarClipPlane", &Camera::m_FarClipPlane)
        .Field("m_CullingMask", &Camera::m_CullingMask)
        .Field("m_Depth", &Camera::m_Depth)
        .Field("m_ClearFlags", &Camera::m_ClearFlags)
        .Field("m_BackgroundColor", &Camera::m_BackgroundColor);
    r.Component<Light>("Light").Field("m_Color", &Light::m_Color).Field("m_Intensity", &Light::m_Intensity);
    // The fog distances are registered as they are, with no check that the end lies beyond the
    // start; Renderer::DrawCamera guards the range when it divides by it.
    r.Component<RenderSettings>("RenderSettings")
        .Field("m_AmbientColor", &RenderSettings::m_AmbientColor)
        .Field("m_Fog", &RenderSettings::m_Fog)
        .Field("m_FogColor", &RenderSettings::m_FogColor)
        .Field("m_FogStart", &RenderSettings::m_FogStart)
        .Field("m_FogEnd", &RenderSettings::m_FogEnd);
}

} // namespace Engine
