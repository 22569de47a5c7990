// The CPU side of rendering: primitive meshes, camera conventions and the render queue.
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Engine;

TEST(PrimitiveMeshes, FaceOutwardsAndHaveTheirNominalSize)
{
    struct Case {
        MeshKind kind;
        Vec3 extent;   // half size along each axis
    } cases[] = {
        {MeshKind::Box, {0.5f, 0.5f, 0.5f}},      {MeshKind::Capsule, {0.5f, 1.0f, 0.5f}},
        {MeshKind::Cylinder, {0.5f, 1.0f, 0.5f}}, {MeshKind::Sphere, {0.5f, 0.5f, 0.5f}},
        {MeshKind::Quad, {0.5f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        const MeshData& m = PrimitiveMesh(c.kind);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Collects the largest absolute coordinate per axis, which for a mesh centred on the
        // origin is its half size: a capsule must reach 0.5, 1 and 0.5.
        Vec3 max(0.0f);
        for (const MeshVertex& v : m.vertices) {
            max = glm::max(max, glm::abs(v.position));
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(max[axis], c.extent[axis], 1e-4f) << static_cast<int>(c.kind) << " axis " << axis;
        }
        // A loose check, as the corner distance is just an upper guide for round shapes: for the
        // sphere it is 0.866, the radius 0.5, and 0.433 to 1.299 passes.
        EXPECT_NEAR(m.boundsRadius, glm::length(c.extent), 0.5f * glm::length(c.extent));
        // Clockwise seen from the front (left-handed): cross(b - a, c - a) points out of the
        // surface, along the vertex normals. Anything else would be culled as a back face.
        int inward = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& d = m.vertices[m.indices[i + 2]];
            const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            // A quad with corners (-0.5, -0.5), (-0.5, 0.5), (0.5, 0.5) gives cross((0, 1, 0), (1,
            // 1, 0)) = (0, 0, -1), its normal. The three normals are summed to suit curved
            // surfaces, and a triangle without area gives 0 and counts as inward.
            inward += glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f ? 1 : 0;
        }
        EXPECT_EQ(inward, 0) << static_cast<int>(c.kind);
    }
    EXPECT_EQ(PrimitiveMesh(MeshKind::Quad).vertices[0].normal, Vec3(0, 0, -1)) << "quads face a camera looking along +z";
}

namespace {

class Cameras : public ::testing::Test {
protected:
    // Projection depends on the global screen size: 1280 x 600 puts the centre at (640, 300).
    // TearDown restores the defaults for later tests.
    void SetUp() override { Screen::Set(1280, 600); }
    void TearDown() override { Screen::Set(Screen::DefaultWidth, Screen::DefaultHeight); }
    Camera& MakeCamera(Vec3 position, Vec3 euler)
    {
        SceneObject& o = world.CreateObject("Camera");
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        return o.AddComponent<Camera>();
    }
    World world;
};

} // namespace

TEST_F(Cameras, ScreenPointsFollowTheWorldConventions)
{
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    const Vec3 ahead = cam.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(ahead.x, 640.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, 300.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 10}).x, 640.0f) << "+x is to the right";
    EXPECT_GT(cam.WorldToScreenPoint({0, 1, 10}).y, 300.0f) << "+y is up (screen origin bottom-left)";
    // The depth keeps its sign, which is how a point behind the camera can be told from one ahead.
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -5}).z, 0.0f) << "behind the camera";
    // The vertical field of view spans the screen's height.
    const float edge = std::tan(30.0f * Math::Deg2Rad) * 10.0f;
    // Half of a 60 degree default field of view: tan(30°) * 10 = 5.77 units up at distance 10
    // lands on the top edge, 600.
    EXPECT_NEAR(cam.WorldToScreenPoint({0, edge, 10}).y, 600.0f, 0.05f);

    Camera& turned = MakeCamera({0, 0, 0}, {0, 90, 0});   // positive yaw turns +z to +x
    const Vec3 p = turned.WorldToScreenPoint({10, 0, 0});
    EXPECT_NEAR(p.x, 640.0f, 1e-3f);
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);
}

TEST_F(Cameras, RaysThroughPixelsComeBackToThem)
{
    Camera& cam = MakeCamera({3, 2, -7}, {20, -35, 0});
    cam.m_FieldOfView = 50;
    const ViewRay centre = cam.ScreenPointToRay({640, 300});
    EXPECT_NEAR(glm::dot(centre.direction, cam.GetTransform().Forward()), 1.0f, 1e-5f);
    EXPECT_EQ(centre.origin, cam.GetTransform().GetPosition());
    for (Vec2 pixel : {Vec2(0, 0), Vec2(1280, 600), Vec2(100, 500), Vec2(900, 37)}) {
        const ViewRay ray = cam.ScreenPointToRay(pixel);
        // The distance of 25 is free: points along one ray share a pixel, whatever their depth.
        const Vec3 back = cam.WorldToScreenPoint(ray.origin + ray.direction * 25.0f);
        EXPECT_NEAR(back.x, pixel.x, 0.05f);
        EXPECT_NEAR(back.y, pixel.y, 0.05f);
    }
}

TEST_F(Cameras, MainIsTheLowestDepthThatClearsColour)
{
    Camera& overlay = MakeCamera({0, 0, 0}, {0, 0, 0});
    // The lowest depth of the three, yet it clears no colour: it is Main while alone and must lose
    // to the others once they exist.
    overlay.m_Depth = -5;
    overlay.m_ClearFlags = CameraClear::DepthOnly;
    EXPECT_EQ(Camera::Main(), &overlay) << "the only one";
    Camera& second = MakeCamera({0, 0, 0}, {0, 0, 0});
    second.m_Depth = 3;
    Camera& first = MakeCamera({0, 0, 0}, {0, 0, 0});
    first.m_Depth = 1;
    EXPECT_EQ(Camera::Main(), &first);
    first.GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), &second);
}

TEST_F(Cameras, EveryOneSwitchedOffAndOnIsDrawnAgain)
{
    // The renderer walks the list of enabled cameras; whichever place a camera had in it, it
    // must be back once it is on again (the overlay camera is toggled with each death).
    const auto isListed = [](const Camera* camera) {
        const std::vector<Camera*>& items = EnabledList<Camera>::Items();
        // Exactly one entry, so a camera listed twice after switching on fails as well as a lost
        // one.
        return std::count(items.begin(), items.end(), camera) == 1;
    };
    const std::size_t before = EnabledList<Camera>::Items().size();
    for (int toggled = 0; toggled < 3; ++toggled) {
        // Fresh cameras for each pass, so the one toggled is in turn the first, the middle and the
        // last added.
        Camera* cameras[] = {&MakeCamera({0, 0, 0}, {0, 0, 0}), &MakeCamera({0, 0, 0}, {0, 0, 0}),
                             &MakeCamera({0, 0, 0}, {0, 0, 0})};
        // The second round starts from the list as the first round left it, in whatever order that
        // is.
        for (int round = 0; round < 2; ++round) {
            cameras[toggled]->GetSceneObject().SetActive(false);
            EXPECT_FALSE(isListed(cameras[toggled])) << "camera " << toggled;
            cameras[toggled]->GetSceneObject().SetActive(true);
            // The untouched cameras are checked too, since removing one entry must not drop a
            // neighbour.
            for (const Camera* camera : cameras) {
                EXPECT_TRUE(isListed(camera)) << "camera " << toggled << " toggled " << round + 1 << " times";
            }
        }
        for (Camera* camera : cameras) {
            world.DestroyImmediate(camera->GetSceneObject());
        }
        EXPECT_EQ(EnabledList<Camera>::Items().size(), before);
    }
}

namespace {

class Queue : public Cameras {
protected:
    MeshRenderer& Put(MeshKind kind, Vec3 position, RenderMode mode = RenderMode::Opaque, int layer = 0)
    {
        SceneObject& o = world.CreateObject("Thing");
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.m_Mesh = kind;
        r.m_Mode = mode;
        return r;
    }
    void Build()
    {
        // Main() is dereferenced, so a test needs an enabled camera before it calls this. Each
        // build replaces the result of the previous one.
        const Camera& cam = *Camera::Main();
        queue.Build(CameraView::Of(cam, cam.GetAspect()), EnabledList<MeshRenderer>::Items());
    }
    RenderQueue queue;
};

} // namespace

TEST_F(Queue, KeepsWhatTheCameraSeesOnItsLayers)
{
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam.m_FarClipPlane = 100;
    cam.m_CullingMask = ~(1u << 6);
    Put(MeshKind::Box, {0, 0, 10});
    Put(MeshKind::Box, {0, 0, -10});          // behind
    Put(MeshKind::Box, {0, 0, 150});          // past the far plane
    // At depth 10 the view reaches 5.77 * 1280 / 600 = 12.3 units sideways, so 60 is far outside.
    Put(MeshKind::Box, {60, 0, 10});          // far off to the side
    // The box is 1 deep: its near face is at 100.3 - 0.5 = 99.8, still inside 100.
    Put(MeshKind::Box, {0, 0, 100.3f});       // straddles the far plane: kept
    Put(MeshKind::Box, {0, 0, 10}, RenderMode::Opaque, 6);   // first-person layer
    Build();
    EXPECT_EQ(queue.GetInstances().size(), 2u);
    // Six boxes, two kept and three culled: the one on layer 6 is in neither count.
    EXPECT_EQ(queue.GetCulledCount(), 3u);

    cam.m_CullingMask = 1u << 6;
    Build();
    EXPECT_EQ(queue.GetInstances().size(), 1u);
}

TEST_F(Queue, BatchesByStateAndSortsBlendedBackToFront)
{
    MakeCamera({0, 0, 0}, {0, 0, 0});
    const auto checker = Texture::Create(2, 2, std::vector<std::uint8_t>(16, 255), "Checker");
    for (int i = 0; i < 10; ++i) {
        // These differ just in position, which is instance data, so they can share a batch.
        Put(MeshKind::Box, {static_cast<float>(i) - 5.0f, 0, 20}).m_Color = Color::Red;
    }
    Put(MeshKind::Box, {0, 2, 20}).SetTexture(checker.get());
    Put(MeshKind::Sphere, {0, -2, 20});
    Put(MeshKind::Box, {1, -2, 20}).m_Lit = false;
    // The near glow is added before the far one, so creation order alone would give the wrong
    // result; the colours set below identify them in the instance list.
    MeshRenderer& nearGlow = Put(MeshKind::Quad, {0, 0, 5}, RenderMode::Additive);
    MeshRenderer& farGlow = Put(MeshKind::Quad, {0, 0, 30}, RenderMode::Additive);
    MeshRenderer& middleGlass = Put(MeshKind::Quad, {0, 0, 15}, RenderMode::Transparent);
    Put(MeshKind::Quad, {0, -1, 12}, RenderMode::Decal);
    nearGlow.m_Color = Color::Yellow;
    farGlow.m_Color = Color::Blue;
    middleGlass.m_Color = Color::Green;
    Build();

    const auto& batches = queue.GetBatches();
    const auto& instances = queue.GetInstances();
    ASSERT_EQ(instances.size(), 17u);
    // Opaque: ten red boxes in one batch, and one batch each for the textured box, the sphere and
    // the unlit box; then the decal, the glass, and the two glows in one batch (far, then near).
    int opaque = 0;
    bool sawTenBoxes = false;
    for (const DrawBatch& b : batches) {
        if (b.mode == RenderMode::Opaque) {
            ++opaque;
            sawTenBoxes = sawTenBoxes || (b.count == 10 && b.mesh == MeshKind::Box && b.lit && !b.texture);
        }
    }
    EXPECT_EQ(opaque, 4);
    EXPECT_TRUE(sawTenBoxes);
    ASSERT_EQ(batches.size(), 7u);
    EXPECT_EQ(batches[4].mode, RenderMode::Decal);
    EXPECT_EQ(batches[5].mode, RenderMode::Transparent);
    // The mode goes before depth: the far glow at z = 30 is behind the glass at z = 15 but still
    // drawn after it.
    EXPECT_EQ(batches[6].mode, RenderMode::Additive);
    EXPECT_EQ(batches[6].count, 2u);
    EXPECT_EQ(instances[instances.size() - 2].color, Color::Blue) << "the far glow first";
    EXPECT_EQ(instances[instances.size() - 1].color, Color::Yellow);
    for (const DrawBatch& b : batches) {
        // Batches are ranges in one shared instance list, so none may reach past its end.
        EXPECT_LE(b.first + b.count, instances.size());
    }
    // Instances carry the world matrix the renderer draws with.
    EXPECT_EQ(Vec3(instances.back().model[3]), Vec3(0, 0, 5));
}

TEST(DebugLines, LastTheirDurationOnlyWhileARendererWantsThem)
{
    World world;
    // The switch is global, so the test sets it itself and turns it off again at the end.
    DebugDraw::SetEnabled(false);
    DebugDraw::Line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(DebugDraw::VertexCount(), 0u) << "headless: nothing is kept";

    DebugDraw::SetEnabled(true);
    DebugDraw::Line({0, 0, 0}, {1, 0, 0}, Color::Red);
    DebugDraw::Ray({0, 0, 0}, {0, 1, 0}, Color::Green, 0.5f);
    // Two vertices a line: the line and the ray give four.
    EXPECT_EQ(DebugDraw::VertexCount(), 4u);
    EXPECT_EQ(DebugDraw::Vertices()[0].rgba, PackColor(Color::Red));
    DebugDraw::Expire(world.GetTime().unscaledTime);   // after this frame was drawn
    EXPECT_EQ(DebugDraw::VertexCount(), 2u) << "the one-frame line is gone";
    world.Step(0.3f);
    DebugDraw::Expire(world.GetTime().unscaledTime);
    // The ray lasts 0.5 seconds: 0.3 is too early, and after the second step 0.6 is past it.
    EXPECT_EQ(DebugDraw::VertexCount(), 2u);
    world.Step(0.3f);
    DebugDraw::Expire(world.GetTime().unscaledTime);
    EXPECT_EQ(DebugDraw::VertexCount(), 0u);
    DebugDraw::SetEnabled(false);
}
