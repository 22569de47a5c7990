// The build bakes each map's navigation mesh ahead (tools/navbake); the game only uses the file
// while it matches the map as the loading thread gathers it. A file the build wrote that reads as
// stale would mean every match bakes on load again, silently.
#include "src/core/CoreModule.h"
#include "src/game/GameTypes.h"
#include "src/setup/GameTypeSetup.h"

#include "engine/core/SceneObject.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/navigation/NavMeshComponents.h"
#include "engine/navigation/NavMeshFile.h"
#include "engine/navigation/NavigationSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

class BakedMapMesh : public ::testing::TestWithParam<const char*> {};

TEST_P(BakedMapMesh, IsFreshAndTheSameAsABakeOnLoad)
{
    Core::ResetDomain();
    Game::ResetDomain();
    Setup::RegisterAllTypes(TypeRegistry::Get());
    AssetStore::SetMainRoot(FIVEFOLD_ASSETS_DIR);
    std::vector<std::unique_ptr<SceneObject>> roots;
    ASSERT_TRUE(AssetStore::Main().ReadScene(GetParam(), roots));
    NavMeshBuildInput input;
    const NavMeshSettings* settings = GatherBuildInput(roots, input);
    ASSERT_NE(settings, nullptr);
    input.settings = settings->ToBuildSettings();

    const std::string path = NavMeshFile::PathFor(std::string(FIVEFOLD_BIN_DIR) + "/../navmesh", GetParam());
    const NavMeshFile::LoadResult loaded = NavMeshFile::Load(path, input);
    ASSERT_EQ(loaded.status, NavMeshFile::Status::Loaded) << path << " " << loaded.problem;
    const std::shared_ptr<NavMesh> baked = NavMesh::Bake(input);
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(loaded.mesh->GetPolygonCount(), baked->GetPolygonCount());
    EXPECT_EQ(loaded.mesh->GetLinkCount(), baked->GetLinkCount());
    roots.clear();
    Core::ResetDomain();
    Game::ResetDomain();
}

INSTANTIATE_TEST_SUITE_P(Maps, BakedMapMesh,
                         ::testing::Values("Scenes/Maps/Courtyard", "Scenes/Maps/Depot", "Scenes/Maps/Rooftops"),
                         [](const auto& info) { return std::string(info.param).substr(std::string("Scenes/Maps/").size()); });

} // namespace
