// The summary's arithmetic on three recorded match results, shards of them merged against the
// whole, the slicing of seeds into shards, the command line, the progress line and the top-down
// outline of a map scene.
#include "MapOutline.h"
#include "Progress.h"
#include "SimCommandLine.h"
#include "Summary.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <string>

namespace {

using nlohmann::json;

// Throws when the file is missing or is not JSON, since json::parse runs here with its exceptions
// on. A wrong data folder therefore ends the test that asked, instead of handing it an empty
// record.
json Recorded(int n)
{
    std::ifstream in(std::string(FIVEFOLD_SIM_TEST_DATA) + "/results/match-" + std::to_string(n) + ".json");
    return json::parse(in);
}

// Seeds 101, 102, 103 with the recorded results 1, 2 and 3 (Courtyard, Courtyard, Depot).
Sim::Summary SummaryOf(std::initializer_list<int> results)
{
    Sim::Summary summary;
    for (const int n : results) {
        // Only the first match of a record is added. The last argument grows with n, so the
        // maximum of peakMemoryKb tells which match it came from: 30003 once match 3 is in.
        summary.AddMatch(100 + n, Recorded(n)["matches"][0], 30000 + n);
    }
    return summary;
}

TEST(SimSummary, AddsUpThreeRecordedMatches)
{
    const json s = SummaryOf({1, 2, 3}).ToJson();
    const json& all = s["overall"];
    EXPECT_EQ(all["matches"], 3);
    EXPECT_EQ(all["wins"], json({{"Blue", 1}, {"Red", 1}}));
    EXPECT_EQ(all["draws"], 1);
    // The rate is taken over all matches, the draw included: Red won 1 of 3, not 1 of the 2 that
    // had a winner.
    EXPECT_DOUBLE_EQ(all["winRate"]["Red"].get<double>(), 1.0 / 3.0);

    // Lengths 8.2 12.4 15.6 20 30 30 30: the 4th of 7 is the median, in the 20-21 s bin.
    const json& rounds = all["rounds"];
    EXPECT_EQ(rounds["count"], 7);
    EXPECT_EQ(rounds["elimination"], 4);
    EXPECT_EQ(rounds["timeOut"], 3);
    // Percentiles come from the histogram and give the middle of a bin: 20.5 for the length 20,
    // and 8.5 for the shortest, 8.2. The sum is kept from the lengths themselves: 8.2 + 12.4 +
    // 15.6 + 20 + 3 * 30 = 146.2.
    EXPECT_DOUBLE_EQ(rounds["length"]["median"].get<double>(), 20.5);
    EXPECT_DOUBLE_EQ(rounds["length"]["p10"].get<double>(), 8.5);
    EXPECT_NEAR(rounds["length"]["sum"].get<double>(), 146.2, 1e-9);

    // Shots, rays and hits are counted apart: the Shotgun's 8 shots are 48 rays, and its 18 hits
    // come from 7 of the shots. The hit rate goes by shots, 7 / 8 = 0.875 and not 18 / 48. The
    // kill share is over the kills of both weapons, 3 / 5 and 2 / 5.
    struct WeaponCase {
        const char* name;
        int shots, shotsHit, rays, hits, kills, deaths;
        double killShare;
    };
    for (const WeaponCase& w : {WeaponCase{"Marksman", 34, 12, 34, 13, 3, 2, 0.6}, WeaponCase{"Shotgun", 8, 7, 48, 18, 2, 3, 0.4}}) {
        SCOPED_TRACE(w.name);
        const json& t = all["weapons"][w.name];
        EXPECT_EQ(t["shots"], w.shots);
        EXPECT_EQ(t["shotsHit"], w.shotsHit);
        EXPECT_EQ(t["rays"], w.rays);
        EXPECT_EQ(t["hits"], w.hits);
        EXPECT_EQ(t["kills"], w.kills);
        EXPECT_EQ(t["deaths"], w.deaths);
        EXPECT_DOUBLE_EQ(t["hitRate"].get<double>(), double(w.shotsHit) / w.shots);
        EXPECT_DOUBLE_EQ(t["killShare"].get<double>(), w.killShare);
    }

    EXPECT_EQ(all["damage"]["total"], 1170);
    EXPECT_EQ(all["damage"]["friendlyFire"], 25);
    // The mean divides the exact total by the 7 rounds, about 167.1, so bin widths play no part in
    // it as they do in the medians.
    EXPECT_DOUBLE_EQ(all["damage"]["perRound"]["mean"].get<double>(), 1170.0 / 7.0);
    // 1.2, 2.6 and 0.8 s (objects and bare numbers alike): the median 1.2 s lies in 1-1.25 s.
    EXPECT_EQ(all["firstSightToKill"]["count"], 3);
    EXPECT_DOUBLE_EQ(all["firstSightToKill"]["median"].get<double>(), 1.125);
    EXPECT_EQ(all["allocationsSteadyPlay"], json({{"matches", 3}, {"sum", 1560}, {"mean", 520.0}, {"max", 540}}));

    // Per map: the deaths and the stuck positions stay on the map they happened on.
    const json& courtyard = s["maps"]["Courtyard"];
    const json& depot = s["maps"]["Depot"];
    EXPECT_EQ(courtyard["matches"], 2);
    EXPECT_EQ(courtyard["draws"], 1);
    EXPECT_EQ(depot["wins"], json({{"Red", 1}}));
    EXPECT_EQ(courtyard["deaths"].size(), 3u);
    // A row is the seed followed by x, y and z, so a position can be traced back to its match.
    // Both rows carry 103, the one match on Depot.
    EXPECT_EQ(depot["deaths"], json::parse("[[103, 4.0, 0.0, -6.0], [103, 4.5, 0.0, -6.5]]"));
    // Squares are found by rounding down: x = -0.1 belongs to -2..0 with its centre at -1, and z =
    // 2.0 already belongs to 2..4. So the second and third rows of seed 101 and the row of seed
    // 102 are the 3 stuck positions in the square centred on x 1, z 3.
    EXPECT_EQ(courtyard["stuck"], json::parse("[[101, -0.1, 0.0, 2.1], [101, 0.5, 0.0, 2.5], [101, 1.0, 0.0, 2.0], [102, 1.8, 0.0, 3.9]]"));
    EXPECT_EQ(courtyard["stuckCount"], 4);
    EXPECT_TRUE(depot["stuck"].empty());
    EXPECT_EQ(all["stuckCount"], 4);

    // Stuck positions in 2 m squares: the one at x 0..2, z 2..4 recurs in both Courtyard matches
    // (three bots in the first, one in the second), the one just across x = 0 in one of two.
    EXPECT_EQ(courtyard["stuckCells"], json::parse(R"({"cellSize": 2.0, "maxShare": 1.0, "top": [
        {"x": 1.0, "z": 3.0, "matches": 2, "share": 1.0, "stuck": 3},
        {"x": -1.0, "z": 3.0, "matches": 1, "share": 0.5, "stuck": 1}]})"));
    // A map on which no bot got stuck still has the object, with an empty list and a share of 0,
    // so a reader need not test for the key.
    EXPECT_EQ(depot["stuckCells"], json::parse(R"({"cellSize": 2.0, "maxShare": 0.0, "top": []})"));
    // The overall list keeps each map's own shares: 1.0 is 2 of the 2 Courtyard matches, where
    // dividing by all three matches would give 0.67. Its rows also name the map, since the same x
    // and z can occur on several.
    EXPECT_EQ(all["stuckCells"]["maxShare"], 1.0);
    ASSERT_EQ(all["stuckCells"]["top"].size(), 2u);
    EXPECT_EQ(all["stuckCells"]["top"][1], json::parse(R"({"map": "Courtyard", "x": -1.0, "z": 3.0, "matches": 1, "share": 0.5, "stuck": 1})"));

    EXPECT_EQ(s["seeds"], json({101, 102, 103}));
    EXPECT_EQ(s["peakMemoryKb"]["max"], 30003);
}

// Matches are added as their processes end, in any order: the summary must not depend on it
// (0.1 + 0.2 + 0.3 summed in two orders differs in the last bit of a double).
TEST(SimSummary, TheSameMatchesInAnyOrderGiveTheSameSummary)
{
    // Starts from one record for every length, so the matches differ in nothing but the length of
    // their single round and the time from first sight to kill.
    const auto match = [](double length) {
        json m = Recorded(2)["matches"][0];
        m["rounds"] = json::array({{{"index", 1}, {"winnerTeamIds", json::array()}, {"end", "timeOut"}, {"length", length}}});
        m["firstSightToKill"] = json::array({length});
        return m;
    };
    // Seed and length both follow from i, so a seed stands for the same match whatever its place
    // in the order.
    const auto summaryInOrder = [&](std::initializer_list<int> order) {
        Sim::Summary summary;
        for (const int i : order) {
            summary.AddMatch(10 + i, match(0.1 * i), 1000);
        }
        return summary.ToJson();
    };
    // Comparing the JSON compares the doubles exactly, so a sum that is off in its last bit fails
    // here. The next check allows a few last places, because it asks only whether the sum is
    // right.
    EXPECT_EQ(summaryInOrder({1, 2, 3}), summaryInOrder({3, 2, 1}));
    EXPECT_DOUBLE_EQ(summaryInOrder({3, 1, 2})["overall"]["rounds"]["length"]["sum"].get<double>(), 0.6);
}

TEST(SimSummary, CountsFailuresAndUndecidedMatchesApart)
{
    // Record 1 is a decided match with a winner. Record 2 is the drawn one of the three, so
    // clearing its "decided" must move it out of the draws and into the undecided.
    Sim::Summary summary = SummaryOf({1});
    json undecided = Recorded(2)["matches"][0];
    undecided["decided"] = false;
    // The round that was still being played has neither an end nor a length. Both are null, and it
    // must add nothing to the round count or the lengths.
    undecided["rounds"].push_back({{"index", 3}, {"winnerTeamIds", json::array()}, {"end", nullptr}, {"length", nullptr}});
    summary.AddMatch(7, undecided, 1);
    summary.AddFailure({5, "crash", 11, "killed by SIGSEGV"});
    const json s = summary.ToJson();
    // The failed seed is no match: it appears in the crashes and the seeds, but not in this count,
    // which does include the undecided match.
    EXPECT_EQ(s["overall"]["matches"], 2);
    EXPECT_EQ(s["overall"]["undecided"], 1);
    EXPECT_EQ(s["overall"]["draws"], 0) << "an undecided match is no draw";
    EXPECT_EQ(s["overall"]["rounds"]["count"], 5) << "the round the process ended in is not counted";
    EXPECT_EQ(s["crashes"], json::parse(R"([{"seed": 5, "kind": "crash", "code": 11, "reason": "killed by SIGSEGV"}])"));
    // Seeds come out ascending although they were added as 101, 7, 5, and the failed one is among
    // them.
    EXPECT_EQ(s["seeds"], json({5, 7, 101}));
}

TEST(SimSummary, ShardsMergedGiveTheWholeAndReadBackUnchanged)
{
    Sim::Summary whole = SummaryOf({1, 2, 3});
    whole.AddFailure({104, "exit", 4, "exit status 4"});
    whole.AddSimulatorPeak(9000);   // the larger simulator's
    // Each shard goes through its file form, as fivefold-sim merge reads it.
    Sim::Summary merged;
    std::string error;
    // The loop takes each shard by value because it still adds to it. The shards hold the matches
    // in the order 2, 3, 1 against 1, 2, 3 in the whole, so equality also needs sums that do not
    // depend on order.
    for (Sim::Summary shard : {SummaryOf({2}), SummaryOf({3, 1})}) {
        // True only in the second round, when the first shard's single seed has been merged, so
        // the failure of seed 104 lands in exactly one shard, as it does in the whole.
        if (merged.SeedsPlayed() == 1) {
            shard.AddFailure({104, "exit", 4, "exit status 4"});
        }
        // The shards report 9000 and 5000 and the whole has 9000: merging must keep the larger
        // peak, neither adding the two nor taking the later one.
        shard.AddSimulatorPeak(merged.SeedsPlayed() == 0 ? 9000 : 5000);
        Sim::Summary read;
        ASSERT_TRUE(Sim::Summary::FromJson(shard.ToJson(), read, error)) << error;
        ASSERT_TRUE(merged.Merge(read, error)) << error;
    }
    EXPECT_EQ(merged.ToJson(), whole.ToJson());

    // Seed 102 came in with the first shard. A seed already present makes the merge fail, as its
    // match would otherwise count twice.
    EXPECT_FALSE(merged.Merge(SummaryOf({2}), error)) << "the same shard twice";
    EXPECT_EQ(error, "seed 102 is in both summaries");
}

TEST(SimSummary, RefusesAMalformedSummaryNamingThePointer)
{
    // Records 1 and 3 put both Courtyard and Depot into the summary, so the pointers into
    // /maps/Depot below reach values that exist.
    const json good = SummaryOf({1, 3}).ToJson();
    struct Case {
        const char* pointer;
        json value;
        const char* message;
    };
    // One case for each kind of check: a number written as text, a negative count, an object in
    // place of a list, and a coordinate that is text. In a death row index 0 is the seed, so /0/1
    // is the x of the first death.
    for (const Case& c : {Case{"/overall/rounds/count", "7", "/overall/rounds/count is not a count"},
                          Case{"/maps/Depot/weapons/Shotgun/kills", -1, "/maps/Depot/weapons/Shotgun/kills is not a count"},
                          Case{"/overall/rounds/length/counts", json::object(), "/overall/rounds/length/counts is not a list"},
                          Case{"/maps/Depot/deaths/0/1", "x", "/maps/Depot/deaths/0/1 is not a number"}}) {
        SCOPED_TRACE(c.pointer);
        json bad = good;
        bad[json::json_pointer(c.pointer)] = c.value;
        Sim::Summary out;
        std::string error;
        EXPECT_FALSE(Sim::Summary::FromJson(bad, out, error));
        EXPECT_EQ(error, c.message);
    }
    json missing = good;
    // An absent field is refused by name and not read as 0, which would pass for a summary without
    // draws.
    missing["overall"].erase("draws");
    Sim::Summary out;
    std::string error;
    EXPECT_FALSE(Sim::Summary::FromJson(missing, out, error));
    EXPECT_EQ(error, "/overall/draws is missing");
}

TEST(SimShards, SlicesCoverEverySeedOnceInNearlyEqualParts)
{
    struct Case {
        std::uint64_t total;
        int count;
    };
    // Ten seeds in 3 shards must give sizes of 3, 3 and 4 in some order. With 2 seeds in 5 shards
    // three slices are empty, which is allowed: the sizes 0 and 1 differ by one.
    for (const Case c : {Case{10, 3}, Case{7, 7}, Case{2, 5}, Case{1000, 16}, Case{1, 1}}) {
        SCOPED_TRACE(std::to_string(c.total) + " seeds in " + std::to_string(c.count));
        std::vector<std::uint64_t> all;
        std::size_t smallest = SIZE_MAX, largest = 0;
        for (int k = 1; k <= c.count; ++k) {
            const auto slice = Sim::ShardSeeds(50, c.total, k, c.count);
            smallest = std::min(smallest, slice.size());
            largest = std::max(largest, slice.size());
            // The slices are joined in the order of k and compared unsorted, so each must be a run
            // of consecutive seeds that begins where the one before it ended. Ten seeds from 50
            // must read 50 to 59.
            all.insert(all.end(), slice.begin(), slice.end());
        }
        std::vector<std::uint64_t> expected(c.total);
        std::iota(expected.begin(), expected.end(), 50);
        EXPECT_EQ(all, expected);
        EXPECT_LE(largest - smallest, 1u);
    }
}

TEST(SimCommandLine, RefusesWhatCannotBeUsed)
{
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The arguments come without the program's name. The texts are compared whole, so rewording a
    // message in the parser means changing it here too.
    for (const Case& c : {Case{{"--seed", "3"}, "--matches N is needed"},
                          Case{{"--matches", "0"}, "--matches needs a whole number of 1 or more, not '0'"},
                          Case{{"--matches", "5", "--shard", "4/3"}, "--shard needs K/N with 1 <= K <= N, not '4/3'"},
                          Case{{"--matches", "5", "--shard", "0/3"}, "--shard needs K/N with 1 <= K <= N, not '0/3'"},
                          Case{{"--matches", "5", "--jobs"}, "--jobs needs a number of processes"},
                          Case{{"merge", "-o", "x.json"}, "merge needs the summaries to combine: fivefold-sim merge A.json B.json ... -o OUT.json"},
                          Case{{"merge", "a.json", "--matches", "3"}, "--matches belongs to a run, not to merge"},
                          Case{{"merge", "a.json", "--no-autopilot"}, "--no-autopilot belongs to a run, not to merge"},
                          Case{{"--matches", "5", "--frobnicate"}, "unknown option '--frobnicate'"}}) {
        Sim::SimOptions options;
        std::string error;
        EXPECT_FALSE(Sim::ParseSimCommandLine(c.args, options, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // A .json ending is replaced by .html, and a name without an ending gets .html added.
    EXPECT_EQ(Sim::ReportPathFor("out/run.json"), "out/run.html");
    EXPECT_EQ(Sim::ReportPathFor("run"), "run.html");
}

TEST(SimProgress, LineTellsTheRateAndTheTimeLeft)
{
    struct Case {
        std::size_t done, total, failed;
        double seconds;
        const char* line;
    };
    // The time left is the remaining matches over the rate so far: 100 in 50 s is 2 per second,
    // and the 900 left take 450 s, or 7 min 30 s. With nothing done there is no rate to divide by,
    // so the line stops after the count. At the end it gives the time taken, and 10 / 125 = 0.08
    // is shown as 0.1.
    for (const Case& c : {Case{0, 10, 0, 0.0, "fivefold-sim: 0/10 matches"},
                          Case{5, 10, 0, 10.0, "fivefold-sim: 5/10 matches, 0.5 matches/s, about 10 s left"},
                          Case{100, 1000, 2, 50.0, "fivefold-sim: 100/1000 matches, 2.0 matches/s, about 7 min 30 s left, 2 failed"},
                          Case{10, 10, 0, 125.0, "fivefold-sim: 10/10 matches, 0.1 matches/s, done in 2 min 5 s"}}) {
        EXPECT_EQ(Sim::Progress::Line(c.done, c.total, c.failed, c.seconds), c.line);
    }
}

// A parent moved and a child box turned a quarter: the footprint follows both; the trigger and
// the out-of-bounds volume are no outline.
TEST(SimMapOutline, FootprintsFollowTheSceneTransforms)
{
    TestSupport::TempDir assets;
    // The map is looked up by m_Title, and m_SceneName is a path below the assets folder without
    // its .json.
    assets.Write("Maps/Yard.json", R"({"type": "MapData", "m_Title": "Yard", "m_SceneName": "Scenes/Maps/Yard"})");
    assets.Write("Scenes/Maps/Yard.json", R"({"type": "Scene", "objects": [
        {"name": "Yard", "position": [10, 0, 0], "children": [
          {"name": "Wall", "position": [0, 1, 5], "rotation": [0, 90, 0], "scale": [4, 2, 1],
           "components": [{"type": "BoxCollider", "m_Center": [0.25, 0, 0]}]},
          {"name": "Zone", "components": [{"type": "BoxCollider", "m_IsTrigger": true, "m_Size": [99, 1, 99]}]},
          {"name": "Out Of Bounds", "components": [{"type": "BoxCollider", "m_Size": [99, 1, 99]}, {"type": "RespawnTrigger"}]}
        ]}]})");
    Sim::MapOutline outline;
    std::string error;
    ASSERT_TRUE(Sim::LoadMapOutline(assets.Path(), "Yard", outline, error)) << error;
    ASSERT_EQ(outline.boxes.size(), 1u);
    // 4 m along local x, turned onto world z; the centre's quarter metre goes along z too.
    EXPECT_NEAR(outline.minX, 9.5, 1e-4);
    EXPECT_NEAR(outline.maxX, 10.5, 1e-4);
    // The wall stands at x 10, z 5. Its centre offset of 0.25 is scaled by 4 to 1 m, and the
    // quarter turn sends local +x to world -z, so the middle is at z 4 and the 4 m reach from 2 to
    // 6.
    EXPECT_NEAR(outline.minZ, 5.0 - 2.0 - 1.0, 1e-4);
    EXPECT_NEAR(outline.maxZ, 5.0 + 2.0 - 1.0, 1e-4);
    EXPECT_EQ(outline.boxes[0].corners.size(), 4u);
    // The wall's height of 2 is centred on y = 1, so its top is at 2.
    EXPECT_NEAR(outline.boxes[0].top, 2.0, 1e-4);

    // Overwrites the scene while the map file stays, so the title is still found and the failure
    // comes from the child's two-number position.
    assets.Write("Scenes/Maps/Yard.json", R"({"type": "Scene", "objects": [{"name": "Bad", "children": [{"position": [1, 2]}]}]})");
    EXPECT_FALSE(Sim::LoadMapOutline(assets.Path(), "Yard", outline, error));
    EXPECT_EQ(error, assets / "Scenes/Maps/Yard.json" + ": /objects/0/children/0 has a position, rotation or scale that is not three numbers");
    EXPECT_FALSE(Sim::LoadMapOutline(assets.Path(), "Nowhere", outline, error));
}

TEST(SimMapOutline, ShippedMapsHaveOutlines)
{
    for (const char* map : {"Courtyard", "Depot", "Rooftops"}) {
        SCOPED_TRACE(map);
        Sim::MapOutline outline;
        std::string error;
        ASSERT_TRUE(Sim::LoadMapOutline(FIVEFOLD_ASSETS_DIR, map, outline, error)) << error;
        // Loose bounds, so that a map can be edited without touching the test, while an empty
        // outline or one stretched by a huge volume still fails.
        EXPECT_GT(outline.boxes.size(), 10u);
        EXPECT_GT(outline.maxX - outline.minX, 20.0);
        EXPECT_LT(outline.maxX - outline.minX, 200.0) << "the out-of-bounds volume is left out";
    }
}

} // namespace
