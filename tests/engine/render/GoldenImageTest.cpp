// Drawing with a real GL context (SDL's offscreen driver under CTest): a scene of primitives
// with a UI panel compared against a golden image, in both shader dialects, plus the overlay
// camera and screenshots.
//
// To accept a deliberate change of the picture, run the tests once with
// FIVEFOLD_UPDATE_GOLDEN=1; the new image is written over the golden file.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/DebugLabel.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjects.h"
#include "engine/ui/UiSystem.h"

#include "support/GoldenImage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Engine;

namespace {

constexpr int Width = 320;
constexpr int Height = 200;
const std::string GoldenFile = "primitives.png";

// One window, renderer, UI system and world per test; skipped when no GL context is available.
class Drawing : public ::testing::Test {
protected:
    // The renderer is constructed on the opened window, and the world then receives the UI and the
    // renderer as systems. BuildScene, Put and DrawFrame need that world.
    void Open(bool gles = false, bool resizable = false)
    {
        window = std::make_unique<Window>();
        WindowSettings settings;
        settings.width = Width;
        settings.height = Height;
        settings.hidden = true;
        settings.resizable = resizable;
        settings.preferGles = gles;
        if (!window->Open(settings)) {
            GTEST_SKIP() << "no GL context here: " << SDL_GetErrorText();
        }
        // preferGles is a wish, so a window can open with desktop GL instead. Without this check
        // the ES test would compare the wrong dialect.
        if (gles && !window->IsGles()) {
            GTEST_SKIP() << "no OpenGL ES 3.0 context here";
        }
        renderer = std::make_unique<Renderer>(*window);
        ASSERT_TRUE(renderer->Initialize()) << "shaders must compile and link as " << (gles ? "GLSL ES 3.00" : "GLSL 3.30");
        world = std::make_unique<World>();
        world->AddSystem(ui);
        world->AddSystem(*renderer);
        renderer->SetOverlay(&ui);
    }
    void TearDown() override
    {
        // Reverse of the order in Open: the world goes before the renderer it was given, and the
        // renderer before the window it was built on.
        world.reset();
        renderer.reset();
        window.reset();
        // Screen is global and a test may have left it at another size, so later tests in this
        // process get the defaults back.
        Screen::Set(Screen::DefaultWidth, Screen::DefaultHeight);
    }
    static std::string SDL_GetErrorText();

    MeshRenderer& Put(const char* name, MeshKind kind, Vec3 position, Vec3 euler, Vec3 scale, Color color)
    {
        SceneObject& o = world->CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        o.GetTransform().SetLocalScale(scale);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.m_Mesh = kind;
        r.m_Color = color;
        return r;
    }

    // Puts nine mesh renderers into the world. The golden test checks that count, so a further
    // mesh changes more than the picture.
    void BuildScene()
    {
        SceneObject& camera = world->CreateObject("Camera");
        // Pitched 18 degrees down from height 3, the view axis meets the ground about 3 / tan(18°)
        // = 9.2 units ahead, near z = 2.2, close to the two capsules.
        camera.GetTransform().SetPosition({0, 3, -7});
        camera.GetTransform().SetEulerAngles({18, 0, 0});
        Camera& cam = camera.AddComponent<Camera>();
        cam.m_BackgroundColor = Color{0.62f, 0.76f, 0.88f, 1.0f};
        SceneObject& sun = world->CreateObject("Sun");
        sun.GetTransform().SetEulerAngles({50, -30, 0});
        sun.AddComponent<Light>();
        RenderSettings& env = world->CreateObject("Environment").AddComponent<RenderSettings>();
        env.m_FogStart = 8;
        env.m_FogEnd = 30;
        // Fog in the background colour lets distant things fade into the sky. The far tower, about
        // 27 units from the camera, lies late in the 8 to 30 range.
        env.m_FogColor = cam.m_BackgroundColor;

        // Centred at y = -0.1 and 0.2 high, so its top is at y = 0. The other heights rely on
        // that: the barrel's half height of 1, scaled by 0.5, puts its foot at 0.5 - 0.5 = 0.
        Put("Ground", MeshKind::Box, {0, -0.1f, 6}, {0, 0, 0}, {24, 0.2f, 24}, Color{0.48f, 0.6f, 0.42f, 1});
        Put("Blue", MeshKind::Capsule, {-2.2f, 1, 2}, {0, 0, 0}, {1, 1, 1}, Color{0.23f, 0.44f, 0.85f, 1});
        Put("Red", MeshKind::Capsule, {2.2f, 1, 2}, {0, 0, 0}, {1, 1, 1}, Color{0.85f, 0.27f, 0.23f, 1});
        Put("Barrel", MeshKind::Cylinder, {0.8f, 0.5f, 4}, {0, 0, 0}, {0.8f, 0.5f, 0.8f}, Color{0.36f, 0.42f, 0.47f, 1});
        Put("Ball", MeshKind::Sphere, {0.4f, 1.5f, 7}, {0, 0, 0}, {1.2f, 1.2f, 1.2f}, Color{0.95f, 0.76f, 0.3f, 1});
        Put("Far tower", MeshKind::Box, {-4, 2, 20}, {0, 30, 0}, {2, 4, 2}, Color{0.75f, 0.72f, 0.66f, 1});
        // Four RGBA pixels. The fixture keeps the texture because the crate gets a bare pointer,
        // which must stay valid while frames are drawn.
        checker = Texture::Create(2, 2, {255, 255, 255, 255, 40, 40, 40, 255, 40, 40, 40, 255, 255, 255, 255, 255},
                                  "Checker", false);
        Put("Crate", MeshKind::Box, {-0.9f, 0.5f, 2.5f}, {0, 35, 0}, {1, 1, 1}, Color{0.9f, 0.7f, 0.45f, 1})
            .SetTexture(checker.get());
        // A quad faces -z, so a 90 degree pitch turns it face up. The height of 0.001 keeps it off
        // the ground's top at y = 0, where equal depths would flicker.
        MeshRenderer& decal = Put("Scorch", MeshKind::Quad, {1.6f, 0.001f, 1}, {90, 0, 0}, {1.4f, 1.4f, 1},
                                  Color{0.05f, 0.05f, 0.05f, 0.8f});
        decal.m_Mode = RenderMode::Decal;
        MeshRenderer& glow = Put("Glow", MeshKind::Quad, {2.2f, 1.4f, 1.4f}, {0, 0, 0}, {0.8f, 0.8f, 1},
                                 Color{1.0f, 0.55f, 0.1f, 0.9f});
        glow.m_Mode = RenderMode::Additive;
        glow.m_Lit = false;

        RectTransform& canvasRoot = UiObjects::Create(*world, "Canvas");
        Canvas& canvas = canvasRoot.GetSceneObject().AddComponent<Canvas>();
        canvas.m_ReferenceResolution = {640, 400};
        RectTransform& panel = UiObjects::Create(*world, "Panel", &canvasRoot);
        // Anchor and pivot are both the top-left corner and y points up, so the offset of -16
        // moves the panel down. At half the reference size it covers about x 8 to 158 and y 8 to
        // 53 from the top.
        panel.SetAnchors({0, 1}, {0, 1});
        panel.SetPivot({0, 1});
        panel.SetSizeDelta({300, 90});
        panel.SetAnchoredPosition({16, -16});
        panel.GetSceneObject().AddComponent<Image>().SetColor(Color{0.08f, 0.12f, 0.18f, 0.8f});
        RectTransform& title = UiObjects::Create(*world, "Title", &panel);
        title.SetAnchors({0, 0}, {1, 1});
        title.SetSizeDelta({-20, -20});
        Text& text = title.GetSceneObject().AddComponent<Text>();
        text.SetText("Round 3");
        text.m_FontSize = 40;
        text.m_Alignment = TextAnchor::UpperCenter;
        RectTransform& bar = UiObjects::Create(*world, "Health", &panel);
        bar.SetAnchors({0, 0}, {1, 0});
        bar.SetPivot({0.5f, 0});
        bar.SetSizeDelta({-20, 14});
        bar.SetAnchoredPosition({0, 10});
        Image& fill = bar.GetSceneObject().AddComponent<Image>();
        fill.SetColor(Color{0.3f, 0.85f, 0.4f, 1});
        fill.m_Type = ImageType::Filled;
        fill.SetFillAmount(0.6f);
    }

    // One frame, with a debug line drawn during it.
    void DrawFrame()
    {
        // Queued before the step because the step draws the frame. The line lasts one frame, so
        // each call queues it anew; the fixed time step keeps runs comparable.
        DebugDraw::Line({-3, 0.05f, 0}, {3, 0.05f, 6}, Color::Yellow);
        world->Step(1.0f / 60.0f);
    }

    // Fits windows of the fixed size; the resize test reads its pixels itself.
    std::vector<std::uint8_t> Pixels() { return TestSupport::ReadFrame(*renderer, Width, Height); }

    void ExpectGolden(const std::vector<std::uint8_t>& pixels, double maxDiffering, const char* what)
    {
        TestSupport::ExpectGolden(GoldenFile, Width, Height, pixels, maxDiffering, what);
    }

    UiSystem ui;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<World> world;
    std::unique_ptr<Texture> checker;
};

std::string Drawing::SDL_GetErrorText()
{
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown reason";
}

} // namespace

TEST_F(Drawing, PrimitivesAndPanelMatchTheGoldenImage)
{
    Open();
    BuildScene();
    DrawFrame();
    DrawFrame();   // the second frame proves the first left nothing behind
    const auto pixels = Pixels();
    ExpectGolden(pixels, 0.005, "core");
    const RenderStats& s = renderer->GetStats();
    // The figures describe the last frame: two were drawn, yet one camera and nine instances are
    // expected.
    EXPECT_EQ(s.cameras, 1);
    EXPECT_EQ(s.instances, 9);
    // Two rectangles of two triangles plus six glyphs of two, the space not counted, make at least
    // 16.
    EXPECT_GE(s.overlayTriangles, 2 * 2 + 2 * 6) << "panel, bar and the glyphs of the title";
}

TEST_F(Drawing, ShadersWorkTheSameAsGlslEs)
{
    Open(true);
    BuildScene();
    DrawFrame();
    EXPECT_STREQ(renderer->GetShaderDialect(), "GLSL ES 3.00");
    ExpectGolden(Pixels(), 0.02, "es");
}

TEST_F(Drawing, OverlayCameraDrawsItsLayerOverTheWorld)
{
    Open();
    SceneObject& main = world->CreateObject("Main");
    Camera& mainCam = main.AddComponent<Camera>();
    mainCam.m_BackgroundColor = Color::Black;
    // The masks complement each other: bit 6 is taken from the main camera and is the overlay's
    // only one, so no object is drawn by both.
    mainCam.m_CullingMask = ~(1u << 6);
    SceneObject& view = world->CreateObject("First person");
    Camera& overlay = view.AddComponent<Camera>();
    overlay.m_Depth = 1;
    // Keeps the main camera's colours but clears its depths. Otherwise the wall, with its front at
    // z = 2.75, would hide the gun, which starts at z = 5.5.
    overlay.m_ClearFlags = CameraClear::DepthOnly;
    overlay.m_CullingMask = 1u << 6;

    MeshRenderer& wall = Put("Wall", MeshKind::Box, {0, 0, 3}, {0, 0, 0}, {10, 10, 0.5f}, Color::Red);
    // Unlit, so the colour arrives unshaded and can be compared exactly; this scene has no light.
    wall.m_Lit = false;
    MeshRenderer& gun = Put("Gun", MeshKind::Box, {0, 0, 6}, {0, 0, 0}, {1, 1, 1}, Color::Green);   // behind the wall
    gun.m_Lit = false;
    gun.GetSceneObject().SetLayer(6);
    MeshRenderer& hidden = Put("Hidden", MeshKind::Box, {2, 0, 2}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, Color::Blue);
    hidden.m_Lit = false;
    hidden.GetSceneObject().SetLayer(6);
    hidden.GetSceneObject().SetActive(false);

    DrawFrame();
    const auto pixels = Pixels();
    auto at = [&](int x, int y) {   // from the top-left
        // Four bytes a pixel, rows from the top: the centre (160, 100) starts at (100 * 320 + 160)
        // * 4 = 128640.
        const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
        return Vec3(pixels[i], pixels[i + 1], pixels[i + 2]);
    };
    EXPECT_EQ(at(Width / 2, Height / 2), Vec3(0, 255, 0)) << "layer 6 drawn over the wall in front of it";
    EXPECT_EQ(at(10, 10), Vec3(255, 0, 0)) << "the wall everywhere else";
    EXPECT_EQ(renderer->GetStats().cameras, 2);

    overlay.SetEnabled(false);
    DrawFrame();
    EXPECT_EQ(Pixels()[(static_cast<std::size_t>(Height / 2) * Width + Width / 2) * 4 + 1], 0)
        << "the main camera does not draw layer 6";
}

TEST_F(Drawing, ScreenshotsHoldTheLastFrame)
{
    Open();
    const std::string file = ::testing::TempDir() + "fivefold-screenshot.png";
    {
        Log::ScopedCapture log;
        EXPECT_FALSE(renderer->Screenshot(file)) << "nothing drawn yet";
        EXPECT_TRUE(log.Contains("No frame has been drawn yet"));
    }
    BuildScene();
    DebugLabel::Draw(Rect{4, 150, 200, 40}, "fps 60", Color::White, 16);
    DrawFrame();
    EXPECT_EQ(DebugLabel::PendingCount(), 0u) << "labels are drawn once";
    ASSERT_TRUE(renderer->Screenshot(file));
    std::unique_ptr<Texture> shot = Texture::LoadFile(file);
    ASSERT_NE(shot, nullptr);
    const auto pixels = Pixels();
    // No frame is drawn between the screenshot and the readback, and PNG is lossless, so the bytes
    // must agree exactly.
    EXPECT_EQ(std::vector<std::uint8_t>(shot->GetPixels(), shot->GetPixels() + pixels.size()), pixels);
    std::filesystem::remove(file);
}

// Names over characters sit under the screen's panels; developer readouts stay on top.
TEST_F(Drawing, SceneLabelsDrawUnderTheCanvasesAndScreenLabelsOverThem)
{
    Open();
    BuildScene();
    const auto magentaPixels = [&] {
        const auto pixels = Pixels();
        int count = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            count += pixels[i] > 180 && pixels[i + 1] < 90 && pixels[i + 2] > 180 ? 1 : 0;
        }
        return count;
    };
    const Rect underThePanel{20, 15, 120, 30};   // the panel covers the top-left corner
    const Color magenta{1.0f, 0.0f, 1.0f, 1.0f};
    DebugLabel::Draw(underThePanel, "Nickname", magenta, 16, TextAnchor::MiddleCenter, LabelLayer::Scene);
    DrawFrame();
    // The panel's alpha is 0.8, so a covered label still shows faintly: with plain blending its
    // red is about 0.2 * 255 + 0.8 * 20 = 67, well under the limit of 180.
    EXPECT_EQ(magentaPixels(), 0) << "the panel hides a scene label";
    DebugLabel::Draw(underThePanel, "Nickname", magenta, 16, TextAnchor::MiddleCenter, LabelLayer::Screen);
    DrawFrame();
    EXPECT_GT(magentaPixels(), 20) << "a screen label is drawn over the panel";
    EXPECT_EQ(DebugLabel::PendingCount(), 0u);
}

TEST_F(Drawing, AResizedWindowDrawsAtItsNewSize)
{
    Open(false, true);
    BuildScene();
    DrawFrame();
    SDL_SetWindowSize(window->GetSdlWindow(), 200, 300);   // landscape to portrait
    SDL_Event e;
    // The queue is emptied so that the resize takes effect; the size checks come before the next
    // frame, so drawing cannot be what updates Screen.
    while (window->PollEvent(e)) {
    }
    if (window->GetDrawableSize() != IVec2(200, 300)) {
        GTEST_SKIP() << "this video driver keeps its window size";
    }
    EXPECT_EQ(Screen::Width(), 200);
    EXPECT_EQ(Screen::Height(), 300);
    DrawFrame();
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(pixels, w, h));
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 300);
    auto at = [&](int x, int yFromTop) { return &pixels[(static_cast<std::size_t>(yFromTop) * 200 + x) * 4]; };
    const std::uint8_t* panel = at(20, 15);   // the canvas scaled down: the panel stays in the corner
    // Over the sky the panel mixes to about 48 red and 82 blue, while bare sky has about 158 and
    // 224, so these limits tell them apart.
    EXPECT_LT(panel[0], 80);
    EXPECT_LT(panel[2], 90);
    const std::uint8_t* ground = at(100, 290);
    // Sky is bluer than it is green (0.88 against 0.76), the ground the reverse (0.42 against
    // 0.6).
    EXPECT_GT(ground[1], ground[2]) << "the ground fills the bottom of the taller view";
}
