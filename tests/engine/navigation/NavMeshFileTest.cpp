/*
 * Checks that a baked navigation mesh survives the trip to disk and back, and that a file which
 * can't be used leads to a fresh bake rather than to no mesh. The fixture bakes the gap map and
 * saves it with a hash of its build input. The tests then change that input, the path or the bytes
 * on disk, and look at the status from Load and at the mesh and log lines from LoadOrBake. Whether
 * a route crosses the gap shows which input a mesh came from, as the link is the one way over.
 */
#include "NavTestMaps.h"
#include "support/TempDir.h"

#include "engine/navigation/NavMeshFile.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

using namespace Engine;

namespace {

// A file that can't be opened yields an empty vector, since the stream iterator is at its end from
// the start.
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before a
// caller loads them. An empty vector leaves a file of length zero.
void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class NavMeshFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        input = NavTest::Gap();
        path = NavMeshFile::PathFor(dir.Path(), "Scenes/Maps/Gap");
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // valid file at path.
        ASSERT_TRUE(NavMeshFile::Save(path, NavMesh::BakeTileData(input), NavMeshFile::InputHash(input), error)) << error;
    }

    // Across the gap only the jump link leads.
    static bool CrossesTheGap(NavMesh& mesh)
    {
        NavMeshPath route;
        // A partial path also makes CalculatePath return true, so the status has to be checked as
        // well.
        return mesh.CalculatePath({0, 0, -6}, {0, 0, 6}, NavArea::AllAreas, route) &&
               route.status == NavMeshPathStatus::Complete;
    }

    TestSupport::TempDir dir;
    NavMeshBuildInput input;
    std::string path;
};

TEST_F(NavMeshFileTest, SavedMeshLoadsWithItsLinks)
{
    EXPECT_EQ(path, dir.Path() + "/Scenes/Maps/Gap.navmesh");
    const NavMeshFile::LoadResult loaded = NavMeshFile::Load(path, input);
    ASSERT_EQ(loaded.status, NavMeshFile::Status::Loaded) << loaded.problem;
    ASSERT_NE(loaded.mesh, nullptr);
    const std::shared_ptr<NavMesh> baked = NavMesh::Bake(input);
    EXPECT_EQ(loaded.mesh->GetPolygonCount(), baked->GetPolygonCount());
    EXPECT_EQ(loaded.mesh->GetSettings().agentRadius, input.settings.agentRadius);
    ASSERT_EQ(loaded.mesh->GetLinkCount(), 1);
    EXPECT_TRUE(loaded.mesh->GetLink(0).valid);
    EXPECT_TRUE(CrossesTheGap(*loaded.mesh));
    // Switching the link off in the loaded mesh shows that the link is live after loading and not
    // just counted.
    loaded.mesh->SetLinkActivated(0, false);
    EXPECT_FALSE(CrossesTheGap(*loaded.mesh));
}

TEST_F(NavMeshFileTest, ChangedInputMakesTheFileStaleAndIsBakedAgain)
{
    struct Case {
        const char* name;
        std::function<void(NavMeshBuildInput&)> change;
    };
    const Case cases[] = {
        {"a floor moved", [](NavMeshBuildInput& in) { in.sources[1].localToWorld[3].x += 0.01f; }},
        {"a floor resized", [](NavMeshBuildInput& in) { in.sources[1].shape.size.x = 9.0f; }},
        {"another solid", [](NavMeshBuildInput& in) { in.sources.push_back(NavTest::BoxSource({3, 0.5f, -5}, {1, 1, 1})); }},
        {"the agent's radius", [](NavMeshBuildInput& in) { in.settings.agentRadius = 0.4f; }},
        {"the link switched off", [](NavMeshBuildInput& in) { in.links[0].activated = false; }},
        {"the link one-way", [](NavMeshBuildInput& in) { in.links[0].bidirectional = false; }},
        {"the link removed", [](NavMeshBuildInput& in) { in.links.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so it differs from the saved input by its one
        // change.
        NavMeshBuildInput changed = input;
        c.change(changed);
        EXPECT_NE(NavMeshFile::InputHash(changed), NavMeshFile::InputHash(input));
        EXPECT_EQ(NavMeshFile::Load(path, changed).status, NavMeshFile::Status::Stale);

        Log::ScopedCapture capture;
        const std::shared_ptr<NavMesh> mesh = NavMeshFile::LoadOrBake(path, changed);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(capture.Count(path), 1u);
        EXPECT_TRUE(capture.Contains("baking the navigation mesh again"));
        // The mesh is the changed input's: without an active link nothing crosses.
        EXPECT_EQ(CrossesTheGap(*mesh), changed.links.size() == 1 && changed.links[0].activated);
    }
}

TEST_F(NavMeshFileTest, MissingFileFallsBackToTheBakeQuietly)
{
    const std::string missing = dir / "Scenes/Maps/Nowhere.navmesh";
    EXPECT_EQ(NavMeshFile::Load(missing, input).status, NavMeshFile::Status::Missing);
    Log::ScopedCapture capture;
    const std::shared_ptr<NavMesh> mesh = NavMeshFile::LoadOrBake(missing, input);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(CrossesTheGap(*mesh));
    // A missing file is an ordinary state and logs nothing, unlike a stale or corrupt one.
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(NavMeshFileTest, CorruptFileIsRefusedInOneLineAndBaked)
{
    // Read before the cases run, because they overwrite the file at path.
    const std::vector<char> good = ReadBytes(path);
    // The cases below index up to byte 200 and cut 100 bytes off the end.
    ASSERT_GT(good.size(), 200u);
    const auto withTile = [this](const std::function<void(std::vector<unsigned char>&)>& damage) {
        // A damaged tile under a checksum that fits it: only the tile's own checks see it.
        std::vector<unsigned char> tile = NavMesh::BakeTileData(input);
        damage(tile);
        std::string error;
        EXPECT_TRUE(NavMeshFile::Save(path, tile, NavMeshFile::InputHash(input), error));
        return ReadBytes(path);
    };
    struct Case {
        const char* name;
        std::function<std::vector<char>()> bytes;
    };
    // The bytes are made when a case runs, as withTile saves over path. In the last case six
    // fields of four bytes put the polygon count at byte 24 and the vertex count at 28, so adding
    // 1 there claims a vertex the tile doesn't hold.
    const Case cases[] = {
        {"empty", [] { return std::vector<char>(); }},
        {"cut in the header", [&] { return std::vector<char>(good.begin(), good.begin() + 20); }},
        {"cut in the tile", [&] { return std::vector<char>(good.begin(), good.end() - 100); }},
        {"bytes after the tile", [&] { std::vector<char> b = good; b.push_back('x'); return b; }},
        {"not a mesh file", [&] { std::vector<char> b = good; std::memcpy(b.data(), "{\"ty", 4); return b; }},
        {"a huge size", [&] { std::vector<char> b = good; std::memset(b.data() + 24, 0xFF, 4); return b; }},
        {"a byte of the tile flipped", [&] { std::vector<char> b = good; b[200] = static_cast<char>(b[200] ^ 0x5A); return b; }},
        {"not Detour data", [&] { return withTile([](std::vector<unsigned char>& t) { t[0] ^= 0xFF; }); }},
        // Detour's header: the polygon and vertex counts follow magic, version, x, y, layer, user id.
        {"counts that do not fit the tile", [&] { return withTile([](std::vector<unsigned char>& t) { t[28] += 1; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes());
        const NavMeshFile::LoadResult loaded = NavMeshFile::Load(path, input);
        EXPECT_EQ(loaded.status, NavMeshFile::Status::Corrupt);
        EXPECT_EQ(loaded.mesh, nullptr);
        EXPECT_FALSE(loaded.problem.empty());

        Log::ScopedCapture capture;
        const std::shared_ptr<NavMesh> mesh = NavMeshFile::LoadOrBake(path, input);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(CrossesTheGap(*mesh));
        // One error line in total, carrying the same problem text that Load returned for these
        // bytes.
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].level, Log::Level::Error);
        EXPECT_TRUE(capture.Contains(path + ": " + loaded.problem));
    }
}

TEST_F(NavMeshFileTest, SaveSaysWhyItCannotWrite)
{
    std::string error;
    // Empty tile data is refused although the path itself can be written.
    EXPECT_FALSE(NavMeshFile::Save(path, {}, 1, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // A file where the folder would have to be.
    std::ofstream(dir / "Blocked") << "x";
    // Blocked is a plain file, so no folder of that name can be made. The message has to name the
    // target path.
    EXPECT_FALSE(NavMeshFile::Save(dir / "Blocked/Map.navmesh", NavMesh::BakeTileData(input), 1, error));
    EXPECT_NE(error.find("Blocked/Map.navmesh"), std::string::npos);
}

} // namespace
