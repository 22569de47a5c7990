/*
 * Holds the GLSL bodies of three vertex and fragment pairs: lit and fogged meshes, coloured lines
 * and the textured overlay. The bodies carry no version line, so the string from VersionPrefix
 * must precede each one when it is compiled. Within a pair, the v_ outputs of the vertex stage
 * link to the fragment inputs by name and type, so both sides must change together.
 */
#include "engine/render/Shaders.h"

namespace Engine::Shaders {

// GLSL accepts only white space and comments before #version, so this must be the first piece of
// the source. ES fragment shaders have no default float precision, hence the extra lines there.
const char* VersionPrefix(bool gles)
{
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// Attribute locations: 0 position, 1 normal, 2 uv, 3..6 model matrix columns, 7 colour (the
// last five per instance).
const char* const MeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
uniform mat4 u_viewProjection;
out vec3 v_worldPosition;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main()
{
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    mat3 m = mat3(model);
    // The inverse transpose of rotation x scale is the matrix itself over the squared scales.
    vec3 inverseScale2 = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    v_normal = m * (a_normal * inverseScale2);
    v_worldPosition = world.xyz;
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);   // images are stored top row first
    v_color = i_color;
    gl_Position = u_viewProjection * world;
}
)";

// Ambient light is scaled from 0.7 on faces pointing down to 1.3 on faces pointing up. With fog
// from 10 to 30, u_fog.y is 0.05 and a point 20 away is half fogged. Additive surfaces fade to
// black because adding black changes nothing behind them.
const char* const MeshFragment = R"(
in vec3 v_worldPosition;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPosition;
uniform vec4 u_fog;        // start, 1 / (end - start), on, fade to black (additive)
uniform vec3 u_fogColor;
uniform float u_lit;
out vec4 o_color;
void main()
{
    vec4 base = texture(u_texture, v_uv) * v_color;
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    float diffuse = max(dot(n, u_toLight), 0.0);
    // Sky above, ground below: shaded sides stay readable, which keeps team colours clear.
    float sky = 0.5 + 0.5 * n.y;
    vec3 light = u_ambient * (0.7 + 0.6 * sky) + u_lightColor * diffuse;
    vec3 rgb = mix(base.rgb, base.rgb * light, u_lit);
    float fog = u_fog.z * clamp((distance(v_worldPosition, u_cameraPosition) - u_fog.x) * u_fog.y, 0.0, 1.0);
    rgb = mix(rgb, mix(u_fogColor, vec3(0.0), u_fog.w), fog);
    o_color = vec4(rgb, base.a);
}
)";

const char* const LineVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec4 v_color;
void main()
{
    v_color = a_color;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

const char* const LineFragment = R"(
in vec4 v_color;
out vec4 o_color;
void main()
{
    o_color = v_color;
}
)";

// Maps pixels with a bottom-left origin to clip space: on a 1280-wide screen, x = 320 becomes
// -0.5.
const char* const OverlayVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screenSize;
out vec2 v_uv;
out vec4 v_color;
void main()
{
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const OverlayFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main()
{
    o_color = texture(u_texture, v_uv) * v_color;
}
)";

} // namespace Engine::Shaders
