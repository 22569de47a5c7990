// Cost of reading authored documents: the start-up reads about a hundred of them.
#include "AllocReport.h"

#include "engine/data/JsonFile.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// The largest documents of their kinds: a UI panel, an animator controller, a clip, a map.
const char* const Documents[] = {
    "UI/SettingsPanel",
    "Animation/Character/Controller",
    "Animation/Character/WalkForward",
    "Scenes/Maps/Courtyard",
};

} // namespace

// One document read from its file and parsed whole, as every load does.
static void BM_Document_Read(benchmark::State& state)
{
    const std::string file = std::string(FIVEFOLD_ASSETS_DIR) + "/" + Documents[state.range(0)] + ".json";
    state.SetLabel(Documents[state.range(0)]);
    nlohmann::json doc;
    std::string problem;
    if (!Engine::ReadJsonFile(file, doc, problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const auto before = AllocCounter::Count();
    for (auto _ : state) {
        Engine::ReadJsonFile(file, doc, problem);
        benchmark::DoNotOptimize(doc);
    }
    AllocCounter::Report(state, before);
}
BENCHMARK(BM_Document_Read)->DenseRange(0, std::size(Documents) - 1);
