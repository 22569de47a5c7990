#pragma once
// fivefold-sim's command line: a run of seeded matches, or the merge of shard summaries.
// Bad input is refused with one line (and a pointer to --help); nothing here exits.
#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

struct SimOptions {
    bool help = false;
    bool merge = false;                // fivefold-sim merge A.json B.json ... -o OUT.json
    std::vector<std::string> inputs;   // the summaries to merge
    std::uint64_t matches = 0;         // --matches N (the whole run, before sharding)
    std::uint64_t seed = 1;            // --seed S: the first seed; match i plays seed S + i
    int jobs = 0;                      // --jobs J; 0: the number of cores
    int shardIndex = 1;                // --shard K/N: 1-based
    int shardCount = 1;
    std::string map, weapon, skill;    // --map, --weapon, --skill: passed to the game
    std::string output = "fivefold-sim.json";   // -o FILE; the report goes beside it (.html)
    std::string game;                  // --game PATH; default: fivefold beside this program
    std::string assets;                // --assets DIR: for the map outlines (and passed to the game)
    std::string workDir;               // --work DIR; default: a new folder under the temp folder
    double timeoutSeconds = 600.0;     // --timeout SECONDS per match process
    bool keepWork = false;             // --keep
    bool autopilot = true;             // the bots' brain plays the player; --no-autopilot: nobody does
};

// False with `error` set when the arguments cannot be used.
bool ParseSimCommandLine(const std::vector<std::string>& args, SimOptions& options, std::string& error);
const char* SimUsageText();

// The seeds of shard `index` (1-based) of `count` equal slices of first .. first + total - 1;
// the slices differ in size by at most one and together hold every seed once.
std::vector<std::uint64_t> ShardSeeds(std::uint64_t first, std::uint64_t total, int index, int count);

// "the report beside the summary": OUT.json -> OUT.html (any other name gets .html appended).
std::string ReportPathFor(const std::string& summaryPath);

} // namespace Sim
