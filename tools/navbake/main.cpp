// fivefold-navbake: bakes the navigation mesh of each map scene ahead, so that a map load reads
// the mesh instead of baking it (engine/navigation/NavMeshFile.h has the format and how a stale
// file is found out).
//
//   fivefold-navbake <assets folder> <output folder> <scene>...
//   fivefold-navbake assets build/release/navmesh Scenes/Maps/Courtyard Scenes/Maps/Depot
//
// Each scene is read and gathered the way the game's loading thread does it, then baked into
// "<output folder>/<scene>.navmesh". Exit status 1 when any scene fails (nothing is written for it).
#include "src/setup/GameTypeSetup.h"

#include "engine/core/SceneObject.h"
#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/navigation/NavMeshComponents.h"
#include "engine/navigation/NavMeshFile.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/platform/Log.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

bool BakeScene(Engine::AssetStore& store, const std::string& scene, const std::string& outputFolder)
{
    std::vector<std::unique_ptr<Engine::SceneObject>> roots;
    if (!store.ReadScene(scene, roots)) {
        std::fprintf(stderr, "fivefold-navbake: %s could not be read\n", scene.c_str());
        return false;
    }
    Engine::NavMeshBuildInput input;
    const Engine::NavMeshSettings* settings = Engine::GatherBuildInput(roots, input);
    if (!settings) {
        std::fprintf(stderr, "fivefold-navbake: %s has no NavMeshSettings\n", scene.c_str());
        return false;
    }
    input.settings = settings->ToBuildSettings();
    const std::vector<unsigned char> tile = Engine::NavMesh::BakeTileData(input);
    if (tile.empty()) {
        std::fprintf(stderr, "fivefold-navbake: %s could not be baked\n", scene.c_str());
        return false;
    }
    std::string error;
    if (!Engine::NavMeshFile::Save(Engine::NavMeshFile::PathFor(outputFolder, scene), tile,
                                   Engine::NavMeshFile::InputHash(input), error)) {
        std::fprintf(stderr, "fivefold-navbake: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: fivefold-navbake <assets folder> <output folder> <scene>...\n");
        return 2;
    }
    Engine::Log::SetStderrLevel(Engine::Log::Level::Warning);
    Engine::AssetStore::SetMainRoot(argv[1]);
    Setup::RegisterAllTypes(Engine::TypeRegistry::Get());
    bool ok = true;
    for (int i = 3; i < argc; ++i) {
        ok = BakeScene(Engine::AssetStore::Main(), argv[i], argv[2]) && ok;
    }
    return ok ? 0 : 1;
}
