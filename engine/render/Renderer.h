#pragma once
// Renderer: draws the world into the window every frame (an EngineSystem).
//
// Render() draws the cameras in ascending depth (each clears as its flags say and draws its
// culling mask's layers: opaque batches, debug lines on the first camera, then decals,
// transparent and additive surfaces back to front), then the overlay's canvases, then runs the
// world's OnImmediateGui hooks and draws their labels. The frame is drawn into an offscreen
// target (multisampled when asked) and copied to the window, so Screenshot() can read the last
// frame at any time.
//
//   Window window;  window.Open({});
//   Renderer renderer(window);
//   if (!renderer.Initialize()) ...        // reason logged
//   renderer.SetOverlay(&uiSystem);
//   world.AddSystem(uiSystem);             // the UI lays out before the renderer draws
//   world.AddSystem(renderer);
//   ...
//   renderer.Screenshot("shot.png");
//
// The CPU side of a frame allocates nothing once the scene is steady (buffers keep capacity).
#include "engine/core/EngineSystem.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderQueue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Window;
class Camera;
class OverlaySource;

struct RendererSettings {
    int msaaSamples = 4;   // 0 or 1: no multisampling
};

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int instances = 0;
    int culled = 0;
    int overlayTriangles = 0;
};

class Renderer final : public EngineSystem {
public:
    explicit Renderer(Window& window);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Loads GL, compiles the shaders and uploads the meshes. False (logged) when the context
    // cannot run them; Render() then does nothing.
    bool Initialize(const RendererSettings& settings = {});
    bool IsReady() const { return m_gpu != nullptr; }

    void SetOverlay(OverlaySource* overlay) { m_overlay = overlay; }

    void Render(World& world) override;

    // The last frame drawn, as RGBA rows top first (alpha forced opaque). False before any frame.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    bool Screenshot(const std::string& path) const;

    const RenderStats& GetStats() const { return m_stats; }
    const char* GetShaderDialect() const;   // "GLSL 3.30" or "GLSL ES 3.00"

private:
    struct Gpu;
    void DrawCamera(const Camera& camera, float aspect, bool drawLines);
    void DrawOverlay(int width, int height);

    Window& m_window;
    OverlaySource* m_overlay = nullptr;
    std::unique_ptr<Gpu> m_gpu;
    RenderQueue m_queue;
    DrawList2D m_overlayList;
    std::vector<Camera*> m_cameras;
    RenderStats m_stats;
    bool m_hasFrame = false;
};

} // namespace Engine
