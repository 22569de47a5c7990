/*
 * Draws a world's frame with OpenGL: each camera's meshes, the debug lines and then the 2D overlay
 * go into an offscreen target, which is copied to the window. Initialize builds the programs,
 * primitive meshes and buffers and must succeed before Render can draw. Render sizes the target,
 * calls DrawCamera for the cameras in depth order, then DrawOverlay, and finally resolves and
 * blits. The GL objects sit in one Gpu struct shared by these steps, and GL state left by one step
 * is seen by the next, so the state resets matter. ReadPixels and Screenshot read the offscreen
 * target after a frame has been drawn.
 */
#include "engine/render/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/GlApi.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstddef>

namespace Engine {

using Gl::gl;

namespace {

// Returns 0 on failure, which GL never uses as the name of a shader, so callers can test the
// result as a flag.
GLuint CompileStage(GLenum stage, const char* prefix, const char* source, const char* name)
{
    const GLuint shader = gl.CreateShader(stage);
    // GL joins the strings in order. The prefix goes first because GLSL wants its #version line
    // ahead of the rest of the source; the null length array means both strings end at their
    // terminator.
    const char* parts[2] = {prefix, source};
    gl.ShaderSource(shader, 2, parts, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error("Shader {} ({}) does not compile: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(bool gles, const char* vertex, const char* fragment, const char* name)
{
    const char* prefix = Shaders::VersionPrefix(gles);
    // Both stages are compiled before either result is tested, so one run logs the errors of both.
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, prefix, vertex, name);
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, prefix, fragment, name);
    if (!vs || !fs) {
        if (vs) gl.DeleteShader(vs);
        if (fs) gl.DeleteShader(fs);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // An attached shader is merely flagged for deletion here and goes away with the program, so
    // the program id is the one handle left to keep.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Error("Shader {} does not link: {}", name, log);
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

// With a buffer bound, GL reads the pointer argument of attribute and index calls as a byte offset
// into that buffer. This makes the cast in one place.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Uniform locations start at -1, which the glUniform calls silently ignore. A uniform the GLSL
// compiler drops as unused therefore needs no special case.
struct MeshProgram {
    GLuint id = 0;
    GLint viewProjection = -1, texture = -1, toLight = -1, lightColor = -1, ambient = -1, cameraPosition = -1,
          fog = -1, fogColor = -1, lit = -1;
};

// Shared by the line and overlay programs: the lines fill in matrix, the overlay screenSize and
// texture, and the rest stay at -1.
struct SimpleProgram {
    GLuint id = 0;
    GLint matrix = -1;   // u_viewProjection (lines)
    GLint screenSize = -1;
    GLint texture = -1;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// All zeros means there is no target. DestroyTarget returns to that state and EnsureTarget tests
// drawFbo for it.
struct Target {
    int width = 0, height = 0, samples = 0;
    GLuint drawFbo = 0, drawColor = 0, drawDepth = 0;   // where cameras draw (maybe multisampled)
    GLuint resolveFbo = 0, resolveColor = 0;            // single-sampled copy (= draw when no MSAA)
};

} // namespace

// GL object names together with the sizes of the streaming buffers; the capacities are in bytes,
// not elements. The struct has no destructor of its own: ~Renderer deletes the objects while the
// context still exists, so an object added here needs its delete call there.
struct Renderer::Gpu {
    bool gles = false;
    int msaa = 0;
    MeshProgram mesh;
    SimpleProgram lines;
    SimpleProgram overlay;
    std::array<GpuMesh, MeshKindCount> meshes{};
    GLuint instanceVbo = 0;
    std::size_t instanceCapacity = 0;
    GLuint lineVao = 0, lineVbo = 0;
    std::size_t lineCapacity = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    std::size_t overlayVertexCapacity = 0, overlayIndexCapacity = 0;
    std::vector<GLuint> textures;   // by Texture::GetId()
    Target target;

    // Uploads a texture the first time it is asked for and returns the stored GL name afterwards.
    // The pixels are read just that once, so a later change to them under the same id does not
    // reach the GPU. An upload leaves the new texture bound on the active unit.
    GLuint TextureFor(const Texture& t)
    {
        const std::uint32_t id = t.GetId();
        if (id >= textures.size()) {
            // Grows to at least id + 1 and otherwise doubles: with 10 slots, id 12 gives max(13,
            // 20) = 20. New slots hold 0, meaning not uploaded yet.
            textures.resize(std::max<std::size_t>(id + 1, textures.size() * 2), 0);
        }
        if (!textures[id]) {
            GLuint name = 0;
            gl.GenTextures(1, &name);
            gl.BindTexture(GL_TEXTURE_2D, name);
            gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.GetWidth(), t.GetHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          t.GetPixels());
            // Clamping keeps filtering from mixing in texels of the opposite edge; it also means
            // that uv values outside 0..1 repeat the border instead of tiling.
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (t.IsSmooth()) {
                gl.GenerateMipmap(GL_TEXTURE_2D);
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            } else {
                // The filter must be set even for the plain case: GL's default minification filter
                // expects mipmaps, and a texture without them would count as incomplete.
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            }
            textures[id] = name;
        }
        return textures[id];
    }

    // A null texture is replaced by Texture::White(), so untextured batches run through the same
    // shader as textured ones. Unit 0 is selected first because the sampler uniforms are set to 0
    // and because TextureFor may bind while uploading.
    void BindTexture(const Texture* t)
    {
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, TextureFor(t ? *t : Texture::White()));
    }

    // Works on a partly built target too, since GL ignores the name 0 in delete calls; without
    // multisampling the resolve names are 0.
    void DestroyTarget()
    {
        const GLuint fbos[2] = {target.drawFbo, target.resolveFbo};
        const GLuint rbos[3] = {target.drawColor, target.drawDepth, target.resolveColor};
        gl.DeleteFramebuffers(2, fbos);
        gl.DeleteRenderbuffers(3, rbos);
        target = {};
    }

    // A renderbuffer of `format` attached to the bound framebuffer (multisampled above 1 sample).
    static GLuint AttachRenderbuffer(GLenum format, GLenum attachment, int samples, int width, int height)
    {
        GLuint buffer = 0;
        gl.GenRenderbuffers(1, &buffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, buffer);
        if (samples > 1) {
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        } else {
            gl.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        }
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
        return buffer;
    }

    // Makes the target match the given size, rebuilding it when the size changes. After a failure
    // the target is zeroed, so drawFbo is 0 and the next frame tries again instead of taking the
    // early return. The sample count is not compared because msaa is set once, in Initialize. A
    // rebuild leaves one of the new framebuffers bound, so callers bind the one they need.
    bool EnsureTarget(int width, int height)
    {
        if (target.width == width && target.height == height && target.drawFbo) {
            return true;
        }
        DestroyTarget();
        target.width = width;
        target.height = height;
        target.samples = msaa;
        gl.GenFramebuffers(1, &target.drawFbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, target.drawFbo);
        target.drawColor = AttachRenderbuffer(GL_RGBA8, GL_COLOR_ATTACHMENT0, msaa, width, height);
        target.drawDepth = AttachRenderbuffer(GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT, msaa, width, height);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("The frame target ({} x {}, {} samples) is not complete", width, height, msaa);
            DestroyTarget();
            return false;
        }
        // A multisampled image cannot be read with glReadPixels, so it needs a single-sampled
        // copy. That copy has no depth buffer because colour alone is resolved. With msaa at 0 or
        // 1 the draw framebuffer is already single-sampled and serves both purposes.
        if (msaa > 1) {
            gl.GenFramebuffers(1, &target.resolveFbo);
            gl.BindFramebuffer(GL_FRAMEBUFFER, target.resolveFbo);
            target.resolveColor = AttachRenderbuffer(GL_RGBA8, GL_COLOR_ATTACHMENT0, 1, width, height);
            if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Error("The resolve target ({} x {}) is not complete", width, height);
                DestroyTarget();
                return false;
            }
        }
        return true;
    }

    GLuint ResolvedFbo() const { return target.samples > 1 ? target.resolveFbo : target.drawFbo; }

    // Grows a streaming buffer to hold `bytes` (doubling, so growth is rare) and fills it.
    static void Stream(GLenum kind, GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes)
    {
        gl.BindBuffer(kind, buffer);
        // With a capacity of 1000 bytes, a request for 1200 grows it to 2000, while a request for
        // 5000 grows it to exactly 5000. It does not shrink again.
        if (bytes > capacity) {
            capacity = std::max(bytes, capacity * 2);
        }
        // Fresh storage each time: orphaning the old one means the driver need not wait for the
        // previous frame.
        gl.BufferData(kind, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        if (bytes > 0) {
            gl.BufferSubData(kind, 0, static_cast<GLsizeiptr>(bytes), data);
        }
    }
};

// Makes no GL calls: the GL objects are created in Initialize, and until that succeeds Render does
// no more than run the GUI hooks.
Renderer::Renderer(Window& window) : m_window(window) {}

Renderer::~Renderer()
{
    if (m_gpu) {
        DebugDraw::SetEnabled(false);   // nobody draws the lines any more
    }
    if (!m_gpu || !m_window.IsOpen()) {
        return;   // the context is gone and took every GL object with it
    }
    Gpu& g = *m_gpu;
    g.DestroyTarget();
    for (GpuMesh& m : g.meshes) {
        gl.DeleteVertexArrays(1, &m.vao);
        gl.DeleteBuffers(1, &m.vbo);
        gl.DeleteBuffers(1, &m.ibo);
    }
    const GLuint buffers[4] = {g.instanceVbo, g.lineVbo, g.overlayVbo, g.overlayIbo};
    gl.DeleteBuffers(4, buffers);
    gl.DeleteVertexArrays(1, &g.lineVao);
    gl.DeleteVertexArrays(1, &g.overlayVao);
    for (GLuint t : g.textures) {
        if (t) gl.DeleteTextures(1, &t);
    }
    gl.DeleteProgram(g.mesh.id);
    gl.DeleteProgram(g.lines.id);
    gl.DeleteProgram(g.overlay.id);
}

// Before Initialize has succeeded there is no Gpu to ask, and the answer is the desktop dialect.
const char* Renderer::GetShaderDialect() const
{
    return m_gpu && m_gpu->gles ? "GLSL ES 3.00" : "GLSL 3.30";
}

// Builds everything into a local Gpu and moves it into m_gpu as the last stage. Any failure
// therefore leaves m_gpu null, the state that Render, ReadPixels and the destructor test for. The
// window must be open, since its GL context is what the objects are created in.
bool Renderer::Initialize(const RendererSettings& settings)
{
    m_gpu.reset();
    if (!m_window.IsOpen()) {
        Log::Error("The renderer needs an open window");
        return false;
    }
    if (!Gl::Load()) {
        return false;
    }
    auto g = std::make_unique<Gpu>();
    g->gles = m_window.IsGles();
    GLint maxSamples = 0;
    gl.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The inner max keeps the upper bound from falling below 0, as std::clamp requires ordered
    // bounds. A request for 8 samples where GL allows 4 becomes 4, and a negative request becomes
    // 0.
    g->msaa = std::clamp(settings.msaaSamples, 0, std::max(0, static_cast<int>(maxSamples)));

    g->mesh.id = LinkProgram(g->gles, Shaders::MeshVertex, Shaders::MeshFragment, "mesh");
    g->lines.id = LinkProgram(g->gles, Shaders::LineVertex, Shaders::LineFragment, "lines");
    g->overlay.id = LinkProgram(g->gles, Shaders::OverlayVertex, Shaders::OverlayFragment, "overlay");
    if (!g->mesh.id || !g->lines.id || !g->overlay.id) {
        return false;
    }
    MeshProgram& mp = g->mesh;
    mp.viewProjection = gl.GetUniformLocation(mp.id, "u_viewProjection");
    mp.texture = gl.GetUniformLocation(mp.id, "u_texture");
    mp.toLight = gl.GetUniformLocation(mp.id, "u_toLight");
    mp.lightColor = gl.GetUniformLocation(mp.id, "u_lightColor");
    mp.ambient = gl.GetUniformLocation(mp.id, "u_ambient");
    mp.cameraPosition = gl.GetUniformLocation(mp.id, "u_cameraPosition");
    mp.fog = gl.GetUniformLocation(mp.id, "u_fog");
    mp.fogColor = gl.GetUniformLocation(mp.id, "u_fogColor");
    mp.lit = gl.GetUniformLocation(mp.id, "u_lit");
    g->lines.matrix = gl.GetUniformLocation(g->lines.id, "u_viewProjection");
    g->overlay.screenSize = gl.GetUniformLocation(g->overlay.id, "u_screenSize");
    g->overlay.texture = gl.GetUniformLocation(g->overlay.id, "u_texture");

    gl.GenBuffers(1, &g->instanceVbo);
    // One vertex array per MeshKind, stored at the enum's numeric value, which is also how
    // DrawCamera looks it up. The kinds must stay contiguous from 0 and MeshKindCount must match
    // them.
    for (int k = 0; k < MeshKindCount; ++k) {
        const MeshData& data = PrimitiveMesh(static_cast<MeshKind>(k));
        GpuMesh& m = g->meshes[static_cast<std::size_t>(k)];
        gl.GenVertexArrays(1, &m.vao);
        gl.BindVertexArray(m.vao);
        gl.GenBuffers(1, &m.vbo);
        gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                      data.vertices.data(), GL_STATIC_DRAW);
        gl.GenBuffers(1, &m.ibo);
        // The element buffer binding is recorded in the bound vertex array, so it has to happen
        // after BindVertexArray and stay in place while that array is bound.
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        // Primitive indices are 16-bit, which DrawCamera repeats as GL_UNSIGNED_SHORT; the two
        // must change together, and a mesh can address at most 65536 vertices.
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                      data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, uv)));
        // Attributes 3 to 6 take the four columns of the model matrix and 7 the colour. A divisor
        // of 1 advances them once per instance rather than per vertex. Their pointers are left
        // unset here because they depend on the batch; DrawCamera sets them before each draw.
        for (GLuint a = 3; a <= 7; ++a) {
            gl.EnableVertexAttribArray(a);
            gl.VertexAttribDivisor(a, 1);
        }
    }

    gl.GenVertexArrays(1, &g->lineVao);
    gl.BindVertexArray(g->lineVao);
    gl.GenBuffers(1, &g->lineVbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, g->lineVbo);
    gl.EnableVertexAttribArray(0);
    // The pointer records the buffer's name, not its storage, so it stays valid when Stream gives
    // the same buffer new storage every frame.
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DebugDraw::Vertex),
                           Offset(offsetof(DebugDraw::Vertex, position)));
    gl.EnableVertexAttribArray(1);
    // GL_TRUE normalises the colour bytes, so the shader receives 0..1: a byte of 128 arrives as
    // 128 / 255, about 0.502.
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DebugDraw::Vertex),
                           Offset(offsetof(DebugDraw::Vertex, rgba)));

    gl.GenVertexArrays(1, &g->overlayVao);
    gl.BindVertexArray(g->overlayVao);
    gl.GenBuffers(1, &g->overlayVbo);
    gl.GenBuffers(1, &g->overlayIbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, g->overlayVbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->overlayIbo);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, uv)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, rgba)));
    gl.BindVertexArray(0);

    if (const GLenum error = gl.GetError(); error != GL_NO_ERROR) {
        Log::Error("OpenGL error 0x{:x} while setting up the renderer", error);
        return false;
    }
    // From here on Render draws. The reserves below merely avoid early reallocations and are not
    // limits.
    m_gpu = std::move(g);
    m_queue.Reserve(1024);
    m_overlayList.Reserve(8192, 12288);
    m_cameras.reserve(8);
    DebugDraw::SetEnabled(true);
    m_hasFrame = false;
    return true;
}

// Draws one frame and puts it in the window's default framebuffer. The immediate GUI hooks run
// exactly once on every path, including those that draw nothing, so code relying on them still
// gets its call when the window is minimised.
void Renderer::Render(World& world)
{
    if (!m_gpu) {
        world.RunImmediateGuiHooks();
        return;
    }
    Gpu& g = *m_gpu;
    const IVec2 size = m_window.GetDrawableSize();
    if (size.x <= 0 || size.y <= 0 || !g.EnsureTarget(size.x, size.y)) {
        world.RunImmediateGuiHooks();
        return;   // minimised
    }
    m_stats = {};
    gl.BindFramebuffer(GL_FRAMEBUFFER, g.target.drawFbo);
    gl.Viewport(0, 0, size.x, size.y);
    // Clears and blits obey the scissor rectangle, and a depth clear writes nothing while the
    // depth mask is off. Both are reset before the first clear.
    gl.Disable(GL_SCISSOR_TEST);
    gl.DepthMask(GL_TRUE);

    m_cameras.clear();
    for (Camera* c : EnabledList<Camera>::Items()) {
        m_cameras.push_back(c);
    }
    // Stable, so cameras of equal depth keep a fixed order from frame to frame.
    SortSmall(m_cameras, [](const Camera* a, const Camera* b) { return a->m_Depth < b->m_Depth; });
    // The list is sorted, so the front camera draws first. If it does not clear colour itself, or
    // there is no camera at all, the target would still show the previous frame; clearing to black
    // prevents that.
    if (m_cameras.empty() || m_cameras.front()->m_ClearFlags != CameraClear::Color) {
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    for (std::size_t i = 0; i < m_cameras.size(); ++i) {
        // The debug lines are drawn with the first camera alone, the one of lowest depth, so
        // further cameras do not repeat them from their own viewpoint.
        DrawCamera(*m_cameras[i], aspect, i == 0);
    }

    // The list is emptied before the hooks and the overlay's build calls, and drawn after them.
    // DrawOverlay has no depth test and follows the list order, so where commands overlap the
    // later one covers the earlier.
    m_overlayList.Clear();
    world.RunImmediateGuiHooks();
    if (m_overlay) {
        m_overlay->BuildSceneLabels(m_overlayList);
        m_overlay->BuildCanvases(m_overlayList);
        m_overlay->BuildLabels(m_overlayList);
    }
    DrawOverlay(size.x, size.y);

    if (g.target.samples > 1) {
        // Averages the samples into the single-sampled framebuffer. A multisample resolve needs
        // source and destination rectangles of equal size, which holds because EnsureTarget
        // creates both at the same size.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, g.target.drawFbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, g.target.resolveFbo);
        gl.BlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, g.ResolvedFbo());
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Set after the blits, so ReadPixels has finished contents to read.
    m_hasFrame = true;
    DebugDraw::Expire(world.GetTime().unscaledTime);
}

// Draws one camera's view into the framebuffer bound by Render. The queue and the instance buffer
// are refilled for each camera, so everything read from them must be used before the next call.
// The depth mask must be on when this starts, for the clear, and is switched back on at the end
// for the next camera.
void Renderer::DrawCamera(const Camera& camera, float aspect, bool drawLines)
{
    Gpu& g = *m_gpu;
    ++m_stats.cameras;
    switch (camera.m_ClearFlags) {
    case CameraClear::Color: {
        const Color& c = camera.m_BackgroundColor;
        gl.ClearColor(c.r, c.g, c.b, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    // Keeps the colours drawn so far but forgets their depth, so this camera's meshes cover
    // earlier ones whatever their distance. With Nothing the depth stays too, and earlier cameras
    // can still hide this one's meshes.
    case CameraClear::DepthOnly:
        gl.Clear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::Nothing:
        break;
    }

    const CameraView view = CameraView::Of(camera, aspect);
    m_queue.Build(view, EnabledList<MeshRenderer>::Items());
    const auto& instances = m_queue.GetInstances();
    // The totals add up over the cameras of a frame: 100 instances drawn by each of two cameras
    // count as 200.
    m_stats.instances += static_cast<int>(instances.size());
    m_stats.culled += static_cast<int>(m_queue.GetCulledCount());
    Gpu::Stream(GL_ARRAY_BUFFER, g.instanceVbo, g.instanceCapacity, instances.data(),
                instances.size() * sizeof(DrawInstance));

    // Lighting of this view.
    Vec3 toLight = -Math::ForwardOf(Math::Euler(50.0f, -30.0f, 0.0f));
    Color lightColor{1.0f, 0.96f, 0.9f, 1.0f};
    if (const Light* light = Light::Main()) {
        toLight = -light->GetTransform().Forward();
        lightColor = light->m_Color * light->m_Intensity;
    }
    const Environment env = RenderSettings::Current();
    // The lower bound keeps the division below finite when the fog's end is at or before its
    // start. A start of 10 and an end of 50 give a range of 40 and a scale of 0.025; equal
    // distances give a scale of 1000, close to a hard edge.
    const float fogRange = std::max(env.fogEnd - env.fogStart, 1e-3f);

    gl.UseProgram(g.mesh.id);
    gl.UniformMatrix4fv(g.mesh.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    gl.Uniform1i(g.mesh.texture, 0);
    gl.Uniform3f(g.mesh.toLight, toLight.x, toLight.y, toLight.z);
    gl.Uniform3f(g.mesh.lightColor, lightColor.r, lightColor.g, lightColor.b);
    gl.Uniform3f(g.mesh.ambient, env.ambient.r, env.ambient.g, env.ambient.b);
    gl.Uniform3f(g.mesh.cameraPosition, view.position.x, view.position.y, view.position.z);
    gl.Uniform3f(g.mesh.fogColor, env.fogColor.r, env.fogColor.g, env.fogColor.b);

    // DrawOverlay switches the depth test off, so it has to come back on for every view.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.FrontFace(GL_CW);   // clockwise fronts (left-handed world)
    gl.CullFace(GL_BACK);

    // Starting as true for the other cameras makes both checks below skip the lines without a
    // second flag.
    bool linesDrawn = !drawLines;
    // Draws the lines after the opaque batches, so they are tested against opaque depth, and
    // before the blended ones, which then blend over them. The flag is set before the empty check
    // so that a frame without lines does not ask again for each batch.
    auto drawLinesNow = [&] {
        linesDrawn = true;
        const std::size_t count = DebugDraw::VertexCount();
        if (count == 0) {
            return;
        }
        gl.UseProgram(g.lines.id);
        gl.UniformMatrix4fv(g.lines.matrix, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
        gl.Disable(GL_BLEND);
        gl.DepthMask(GL_TRUE);
        gl.BindVertexArray(g.lineVao);
        Gpu::Stream(GL_ARRAY_BUFFER, g.lineVbo, g.lineCapacity, DebugDraw::Vertices(),
                    count * sizeof(DebugDraw::Vertex));
        gl.DrawArrays(GL_LINES, 0, static_cast<GLsizei>(count));
        ++m_stats.drawCalls;
        // The loop goes on to set uniforms of the mesh program, and glUniform acts on whichever
        // program is in use.
        gl.UseProgram(g.mesh.id);
    };

    // Batches arrive sorted with the opaque ones first, which is what lets the first non-opaque
    // batch trigger the lines. Every case below sets blending, depth writes, culling and polygon
    // offset, so no batch depends on what the one before it left behind.
    for (const DrawBatch& batch : m_queue.GetBatches()) {
        if (batch.mode != RenderMode::Opaque && !linesDrawn) {
            drawLinesNow();
        }
        switch (batch.mode) {
        case RenderMode::Opaque:
            gl.Disable(GL_BLEND);
            gl.DepthMask(GL_TRUE);
            gl.Enable(GL_CULL_FACE);
            gl.Disable(GL_POLYGON_OFFSET_FILL);
            break;
        case RenderMode::Decal:
            gl.Enable(GL_BLEND);
            gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces test depth but do not write it, so they cannot hide other blended
            // surfaces drawn after them.
            gl.DepthMask(GL_FALSE);
            gl.Disable(GL_CULL_FACE);
            gl.Enable(GL_POLYGON_OFFSET_FILL);
            gl.PolygonOffset(-1.0f, -4.0f);   // pulls the decal in front of the surface it lies on
            break;
        case RenderMode::Transparent:
            gl.Enable(GL_BLEND);
            gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            gl.DepthMask(GL_FALSE);
            gl.Disable(GL_CULL_FACE);
            gl.Disable(GL_POLYGON_OFFSET_FILL);
            break;
        case RenderMode::Additive:
            gl.Enable(GL_BLEND);
            // Adds the source colour, scaled by its alpha, to what is there. The ZERO, ONE pair
            // leaves the target's alpha untouched.
            gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            gl.DepthMask(GL_FALSE);
            gl.Disable(GL_CULL_FACE);
            gl.Disable(GL_POLYGON_OFFSET_FILL);
            break;
        }
        gl.Uniform1f(g.mesh.lit, batch.lit ? 1.0f : 0.0f);
        // Start, inverse range, an on/off switch and a marker for additive batches, packed into
        // one vec4. The marker depends on the batch, hence the upload inside the loop.
        gl.Uniform4f(g.mesh.fog, env.fogStart, 1.0f / fogRange, env.fog ? 1.0f : 0.0f,
                     batch.mode == RenderMode::Additive ? 1.0f : 0.0f);
        g.BindTexture(batch.texture);

        const GpuMesh& mesh = g.meshes[static_cast<std::size_t>(batch.mesh)];
        gl.BindVertexArray(mesh.vao);
        // VertexAttribPointer takes its source from the buffer bound to GL_ARRAY_BUFFER at that
        // moment, and drawing the lines binds another one, so the instance buffer is bound again
        // for each batch.
        gl.BindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
        // The instanced draw call has no first-instance argument, so the pointers are moved to the
        // batch's first instance instead. With an 80-byte DrawInstance and first = 10, the base is
        // 800 and matrix column 2 is read from 800 + 2 * 16 * 4 / 4 = 832.
        const std::size_t base = static_cast<std::size_t>(batch.first) * sizeof(DrawInstance);
        for (GLuint column = 0; column < 4; ++column) {
            gl.VertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                                   Offset(base + offsetof(DrawInstance, model) + column * sizeof(Vec4)));
        }
        gl.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                               Offset(base + offsetof(DrawInstance, color)));
        gl.DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                 static_cast<GLsizei>(batch.count));
        ++m_stats.drawCalls;
    }
    // Reached with the flag still false when the view held no batches or none but opaque ones.
    if (!linesDrawn) {
        drawLinesNow();
    }
    gl.BindVertexArray(0);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_POLYGON_OFFSET_FILL);
}

// Draws the overlay list over the finished views, from one shared vertex and index buffer, with
// one draw call per visible command. An empty list returns before touching any GL state.
void Renderer::DrawOverlay(int width, int height)
{
    Gpu& g = *m_gpu;
    const auto& commands = m_overlayList.GetCommands();
    if (commands.empty()) {
        return;
    }
    const auto& vertices = m_overlayList.GetVertices();
    const auto& indices = m_overlayList.GetIndices();
    m_stats.overlayTriangles = static_cast<int>(indices.size() / 3);

    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.UseProgram(g.overlay.id);
    gl.Uniform2f(g.overlay.screenSize, static_cast<float>(width), static_cast<float>(height));
    gl.Uniform1i(g.overlay.texture, 0);
    // Must precede the index upload: binding GL_ELEMENT_ARRAY_BUFFER changes the bound vertex
    // array, and with another one bound it would replace that array's index buffer.
    gl.BindVertexArray(g.overlayVao);
    Gpu::Stream(GL_ARRAY_BUFFER, g.overlayVbo, g.overlayVertexCapacity, vertices.data(),
                vertices.size() * sizeof(Vertex2D));
    Gpu::Stream(GL_ELEMENT_ARRAY_BUFFER, g.overlayIbo, g.overlayIndexCapacity, indices.data(),
                indices.size() * sizeof(std::uint32_t));
    bool scissor = false;
    for (const DrawCommand2D& c : commands) {
        if (c.clipped) {
            // The clip holds two corners, not a size. Low edges round down and high edges round
            // up, so partly covered pixels stay in: 10.4 to 50.2 becomes 10 to 51, a width of 41.
            // The result is limited to the target, and a rectangle left empty skips its command.
            const int x0 = std::max(0, static_cast<int>(c.clip.x));
            const int y0 = std::max(0, static_cast<int>(c.clip.y));
            const int x1 = std::min(width, static_cast<int>(c.clip.z + 0.999f));
            const int y1 = std::min(height, static_cast<int>(c.clip.w + 0.999f));
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            if (!scissor) {
                gl.Enable(GL_SCISSOR_TEST);
                scissor = true;
            }
            gl.Scissor(x0, y0, x1 - x0, y1 - y0);
        } else if (scissor) {
            gl.Disable(GL_SCISSOR_TEST);
            scissor = false;
        }
        g.BindTexture(c.texture);
        // Overlay indices are 32-bit, and the offset is in bytes: firstIndex 300 starts at byte
        // 1200.
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                        Offset(c.firstIndex * sizeof(std::uint32_t)));
        ++m_stats.drawCalls;
    }
    // The blits that follow in Render obey the scissor test, so a rectangle left on from the last
    // command would cut the frame short.
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_BLEND);
    gl.BindVertexArray(0);
}

// Copies the last drawn frame out as tightly packed RGBA rows, top row first. When it returns
// false, because nothing has been drawn, the output arguments are untouched.
bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const
{
    if (!m_gpu || !m_hasFrame) {
        return false;
    }
    const Gpu& g = *m_gpu;
    width = g.target.width;
    height = g.target.height;
    const std::size_t row = static_cast<std::size_t>(width) * 4u;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, g.ResolvedFbo());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(bottomUp.size());
    // GL returns the bottom row first, so the rows are copied in reverse: with a height of 3,
    // output row 0 comes from row 2.
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<std::size_t>(y) * row);
    }
    // Every fourth byte, from index 3, is alpha. It is forced to opaque because the target's alpha
    // is a by-product of drawing and would show up as transparency in an image.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
    }
    return true;
}

// Writes the last frame as a PNG and returns WritePng's result, so false can mean either that
// there was no frame or that writing failed.
bool Renderer::Screenshot(const std::string& path) const
{
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (!ReadPixels(pixels, width, height)) {
        Log::Error("No frame has been drawn yet; {} not written", path);
        return false;
    }
    return WritePng(path, width, height, pixels.data());
}

} // namespace Engine
