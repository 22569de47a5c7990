#pragma once
// The simulator's summary: what a set of match results adds up to, per map and overall.
//
//   Summary s;
//   s.AddMatch(seed, resultJson["matches"][0], peakKb);   // one per finished match process
//   s.AddFailure({seed, "crash", 11, "killed by SIGSEGV"});
//   nlohmann::json out = s.ToJson();                        // what fivefold-sim writes
//   Summary whole = Summary::FromJson(a); whole.Merge(Summary::FromJson(b));   // shards
//
// Everything kept is a count, a sum, a histogram or a list, so that merging shard summaries is
// adding them up and gives what one run over all their seeds gives; medians, means and rates
// are derived when the JSON is written. The fields are described in docs/simulator.md.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Sim {

// Counts of values in bins of one width from 0; the last bin also holds everything above it.
// The sum is kept in millionths as a whole number, so that it does not depend on the order the
// values came in (matches are added as their processes end).
struct Histogram {
    double binWidth = 1.0;
    std::vector<std::uint64_t> counts;
    std::uint64_t total = 0;
    std::int64_t sumMicro = 0;

    double Sum() const { return double(sumMicro) / 1e6; }

    void Add(double value, std::size_t maxBins);
    void Merge(const Histogram& other);
    // The value below which `fraction` of the samples lie (a bin's middle); 0 when empty.
    double Quantile(double fraction) const;
    nlohmann::json ToJson() const;
    // Throws std::runtime_error naming the JSON pointer (below `pointer`) that does not fit.
    static Histogram FromJson(const nlohmann::json& j, const std::string& pointer);
};

struct WeaponTally {
    std::uint64_t shots = 0, shotsHit = 0, rays = 0, hits = 0, damage = 0, kills = 0, deaths = 0;
};

// A point on a map with the seed of the match it comes from.
struct MapPoint {
    std::uint64_t seed = 0;
    double x = 0.0, y = 0.0, z = 0.0;
    auto operator<=>(const MapPoint&) const = default;
};

// A square of the map (x, z) where bots were found stuck, and in how many matches.
struct StuckCell {
    double x = 0.0, z = 0.0;   // the square's centre
    std::uint64_t matches = 0;  // distinct seeds with a stuck bot in it
    std::uint64_t stuck = 0;    // stuck bots found in it
};

struct Tally {
    std::uint64_t matches = 0;
    std::uint64_t undecided = 0;          // the process ended before the match was decided
    std::uint64_t draws = 0;
    std::map<std::string, std::uint64_t> wins;   // by team name
    std::uint64_t rounds = 0, eliminations = 0, timeOuts = 0;
    Histogram roundLength{1.0, {}, 0, 0};        // seconds
    Histogram firstSightToKill{0.25, {}, 0, 0};  // seconds
    Histogram damagePerRound{25.0, {}, 0, 0};    // hit points
    std::uint64_t damage = 0, friendlyFireDamage = 0;
    std::map<std::string, WeaponTally> weapons;
    std::vector<MapPoint> deaths;
    std::vector<MapPoint> stuck;
    std::uint64_t allocationSamples = 0, allocationSum = 0, allocationMax = 0;

    void AddMatch(std::uint64_t seed, const nlohmann::json& match);
    void Merge(const Tally& other);
    // The squares of `cellSize` metres that the stuck positions fall in, those found stuck in
    // the most matches first.
    std::vector<StuckCell> StuckCells(double cellSize) const;
    nlohmann::json ToJson() const;
    // Throws std::runtime_error naming the JSON pointer (below `pointer`) that does not fit.
    static Tally FromJson(const nlohmann::json& j, const std::string& pointer);
};

// A match process that did not give a usable result.
struct Failure {
    std::uint64_t seed = 0;
    std::string kind;     // "crash" (a signal), "exit" (a failing status), "timeout", "result"
    int code = 0;         // the signal or exit status
    std::string reason;   // one line: the signal's name, or the game's last line of stderr
    auto operator<=>(const Failure&) const = default;
};

class Summary {
public:
    // One finished match process: the first match of its result file, its peak memory.
    void AddMatch(std::uint64_t seed, const nlohmann::json& match, std::uint64_t peakMemoryKb);
    void AddFailure(const Failure& failure);
    // The simulator's own peak resident memory (KiB); merged summaries keep the largest.
    void AddSimulatorPeak(std::uint64_t kb) { m_simulatorPeakKb = std::max(m_simulatorPeakKb, kb); }
    // Adds another summary's seeds, tallies and failures. False with `error` set when they
    // share a seed (the same shard given twice) or were run with other options.
    bool Merge(const Summary& other, std::string& error);

    // What the run was asked for (seed range, map, weapon, skill, shard): kept as given.
    nlohmann::json options = nlohmann::json::object();

    const Tally& Overall() const { return m_overall; }
    const std::map<std::string, Tally>& Maps() const { return m_maps; }
    const std::vector<Failure>& Failures() const { return m_failures; }
    std::size_t SeedsPlayed() const { return m_seeds.size(); }

    nlohmann::json ToJson() const;
    // False with `error` naming the JSON pointer of the first field that does not fit.
    static bool FromJson(const nlohmann::json& j, Summary& out, std::string& error);

private:
    Tally m_overall;
    std::map<std::string, Tally> m_maps;
    std::vector<Failure> m_failures;
    std::vector<std::uint64_t> m_seeds;   // every seed tried, in order
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_peakMemory;   // seed, KiB
    std::uint64_t m_simulatorPeakKb = 0;
};

} // namespace Sim
