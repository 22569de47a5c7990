#pragma once
// Shaders of the renderer, written once for both GLSL 3.30 core and GLSL ES 3.00: the version
// line (and the ES precision defaults) are put in front at run time.
namespace Engine::Shaders {

const char* VersionPrefix(bool gles);

extern const char* const MeshVertex;
extern const char* const MeshFragment;
extern const char* const LineVertex;
extern const char* const LineFragment;
extern const char* const OverlayVertex;
extern const char* const OverlayFragment;

} // namespace Engine::Shaders
