/*
 * Collects the results of matches into counts, histograms and map positions, and writes them as a
 * JSON summary that can be read back and merged with others. A match goes into two tallies, the
 * overall one and that of its map, while a failed match leaves only its seed and failure record.
 * Match results are read leniently, with absent values counting as nothing, but summary files
 * strictly, with the bad field named by its pointer. Sums are integers and lists are sorted on
 * output, so the order in which matches or shards arrive does not change the figures. Rates, means
 * and quantiles are worked out anew on each write and ignored on reading.
 */
#include "Summary.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Sim {

namespace {

using nlohmann::json;

// Round lengths past ten minutes, sightings past a minute, rounds of more than 5000 hit points
// land in the last bin.
constexpr std::size_t RoundLengthBins = 600;
// Bin count times bin width sets where the last bin begins to collect the rest: 240 bins reach a
// minute only at 0.25 seconds each. Changing a width therefore moves these limits.
constexpr std::size_t SightBins = 240;
constexpr std::size_t DamageBins = 200;

// Stuck positions are grouped into squares this wide, and the most recurring are listed.
constexpr double StuckCellSize = 2.0;
constexpr std::size_t StuckCellsListed = 10;

// Sums are kept in whole millionths because integer addition gives the same total in any order,
// which adding doubles does not. 12.3456784 becomes 12345678.
std::int64_t Micro(double value) { return std::llround(value * 1e6); }

// A summary field that does not fit, named by its JSON pointer.
struct BadField : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads what a summary file holds, naming the pointer of what is missing or of the wrong type.
class Reader {
public:
    // Holds a reference to the value, not a copy, so the JSON document must outlive the reader and
    // the readers made from it.
    Reader(const json& j, std::string pointer) : m_j(j), m_pointer(std::move(pointer)) {}

    Reader At(const std::string& key) const
    {
        const std::string pointer = m_pointer + "/" + key;
        if (!m_j.is_object() || !m_j.contains(key)) {
            throw BadField(pointer + " is missing");
        }
        return Reader(m_j.at(key), pointer);
    }
    Reader At(std::size_t index) const
    {
        const std::string pointer = m_pointer + "/" + std::to_string(index);
        if (!m_j.is_array() || index >= m_j.size()) {
            throw BadField(pointer + " is missing");
        }
        return Reader(m_j.at(index), pointer);
    }
    // Accepts a signed integer too when it is not negative, as JSON built in memory from an int is
    // stored as signed. A 3.0 is refused, being a floating-point value.
    std::uint64_t Count() const
    {
        if (!m_j.is_number_unsigned() && !(m_j.is_number_integer() && m_j.get<std::int64_t>() >= 0)) {
            throw BadField(m_pointer + " is not a count");
        }
        return m_j.get<std::uint64_t>();
    }
    double Number() const
    {
        if (!m_j.is_number()) {
            throw BadField(m_pointer + " is not a number");
        }
        return m_j.get<double>();
    }
    std::string String() const
    {
        if (!m_j.is_string()) {
            throw BadField(m_pointer + " is not a string");
        }
        return m_j.get<std::string>();
    }
    // Checks the type and gives the size in one call. Some callers drop the result and want only
    // the check.
    std::size_t Size(json::value_t type) const
    {
        if (m_j.type() != type) {
            throw BadField(m_pointer + (type == json::value_t::array ? " is not a list" : " is not an object"));
        }
        return m_j.size();
    }
    const json& Raw() const { return m_j; }
    const std::string& Pointer() const { return m_pointer; }

private:
    const json& m_j;
    std::string m_pointer;
};

// The lenient counterpart of Reader::Count, for match results: a missing, null, non-numeric or
// negative value gives 0. Testing for above 0 first also keeps a negative number from being
// converted to a huge unsigned one.
std::uint64_t CountOr0(const json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_number() && it->get<double>() > 0 ? it->get<std::uint64_t>() : 0;
}

// An empty whole gives 0 rather than a division by zero, whose NaN the JSON library would write as
// null.
double Rate(std::uint64_t part, std::uint64_t whole) { return whole == 0 ? 0.0 : double(part) / double(whole); }

// Takes the points by value so that sorting leaves the tally's own list alone.
json PointsToJson(std::vector<MapPoint> points)
{
    std::sort(points.begin(), points.end());
    json out = json::array();
    for (const MapPoint& p : points) {
        out.push_back({p.seed, p.x, p.y, p.z});
    }
    return out;
}

// The order of the four elements, seed first, must match what PointsToJson writes.
std::vector<MapPoint> PointsFromJson(const Reader& r)
{
    std::vector<MapPoint> points(r.Size(json::value_t::array));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Reader p = r.At(i);
        points[i] = {p.At(0).Count(), p.At(1).Number(), p.At(2).Number(), p.At(3).Number()};
    }
    return points;
}

// [x, y, z] of a result file, or nothing when it is not three numbers.
std::optional<MapPoint> Position(std::uint64_t seed, const json& v)
{
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
        return std::nullopt;
    }
    return MapPoint{seed, v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
}

template <typename T>
void Append(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

// The sample is clamped for its bin but not for the sum, so the mean still uses the real value.
// With bins of 0.25 and 240 of them, 1.1 goes to bin 4 and 75 to bin 239, the last. NaN and
// infinity are dropped, since they have no bin and llround cannot represent them.
void Histogram::Add(double value, std::size_t maxBins)
{
    if (!std::isfinite(value) || maxBins == 0) {
        return;
    }
    const double bin = std::floor(std::max(value, 0.0) / binWidth);
    // Compared as doubles before the cast, because casting a double too large for size_t is
    // undefined.
    const std::size_t index = bin >= double(maxBins - 1) ? maxBins - 1 : static_cast<std::size_t>(bin);
    // Bins are added only as far as samples reach, so histograms of one kind can differ in length;
    // Merge allows for that.
    if (counts.size() <= index) {
        counts.resize(index + 1, 0);
    }
    ++counts[index];
    ++total;
    sumMicro += Micro(value);
}

// Bins are added by index, so both histograms must have the same bin width; this one's is kept.
void Histogram::Merge(const Histogram& other)
{
    if (counts.size() < other.counts.size()) {
        counts.resize(other.counts.size(), 0);
    }
    for (std::size_t i = 0; i < other.counts.size(); ++i) {
        counts[i] += other.counts[i];
    }
    total += other.total;
    sumMicro += other.sumMicro;
}

// The answer is the middle of a bin, exact to half a bin width, except in the last bin, which has
// no upper limit. For counts 1, 2, 1 with width 1, the median has rank 2, which is reached in the
// second bin, giving 1.5; p90 has rank ceil(3.6) = 4 and gives 2.5. The lower limit of 1 on the
// rank covers a fraction of 0.
double Histogram::Quantile(double fraction) const
{
    if (total == 0) {
        return 0.0;
    }
    // The sample of rank ceil(fraction * total), counted from 1.
    const auto rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(fraction * double(total))));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        seen += counts[i];
        if (seen >= rank) {
            return (double(i) + 0.5) * binWidth;
        }
    }
    // Reached only when the bins hold fewer samples than the rank asks for, as when a file's count
    // exceeds the sum of its bins.
    return (double(counts.size()) - 0.5) * binWidth;
}

json Histogram::ToJson() const
{
    return {{"binWidth", binWidth},
            {"counts", counts},
            {"count", total},
            {"mean", total ? Sum() / double(total) : 0.0},
            {"sum", Sum()},
            {"p10", Quantile(0.1)},
            {"median", Quantile(0.5)},
            {"p90", Quantile(0.9)}};
}

// Reads back just the width, bins, count and sum. Micro rounds the sum to whole millionths again,
// so later merges keep adding integers.
Histogram Histogram::FromJson(const json& j, const std::string& pointer)
{
    const Reader r(j, pointer);
    Histogram h{r.At("binWidth").Number(), {}, r.At("count").Count(), Micro(r.At("sum").Number())};
    if (!(h.binWidth > 0.0)) {
        throw BadField(pointer + "/binWidth is not above 0");
    }
    const Reader counts = r.At("counts");
    h.counts.resize(counts.Size(json::value_t::array));
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        h.counts[i] = counts.At(i).Count();
    }
    return h;
}

// Missing keys fall back to defaults that add nothing, so a result from a match that ended early
// still counts for what it holds. The seed is stored with the positions, which lets StuckCells
// tell matches apart.
void Tally::AddMatch(std::uint64_t seed, const json& match)
{
    ++matches;
    const bool decided = match.value("decided", false);
    const json& winner = match.contains("winnerTeamId") ? match["winnerTeamId"] : json(nullptr);
    // Each match ends up in exactly one of undecided, draws or wins, so the three add up to
    // `matches`.
    if (!decided) {
        ++undecided;
    } else if (winner.is_null()) {
        ++draws;
    } else {
        // The fallback name, such as "team 1", stands when the teams list has no entry with that
        // id and a name.
        std::string name = "team " + winner.dump();
        for (const json& team : match.value("teams", json::array())) {
            if (team.value("teamId", json(nullptr)) == winner && team.contains("team")) {
                name = team["team"].get<std::string>();
            }
        }
        ++wins[name];
    }
    for (const json& round : match.value("rounds", json::array())) {
        if (!round.value("length", json(nullptr)).is_number()) {
            continue;   // the round the process ended in: not finished
        }
        // Counts finished rounds only. One with some other ending is counted here but in neither
        // eliminations nor timeOuts.
        ++rounds;
        const std::string end = round.value("end", "");
        eliminations += end == "elimination";
        timeOuts += end == "timeOut";
        roundLength.Add(round["length"].get<double>(), RoundLengthBins);
        // A round without damage adds a sample of 0, so the mean is over the finished rounds and
        // not just those with damage.
        damagePerRound.Add(double(CountOr0(round, "damage")), DamageBins);
    }
    // Taken from the match's own totals, so skipping an unfinished round above does not lower
    // them.
    damage += CountOr0(match, "damage");
    friendlyFireDamage += CountOr0(match, "friendlyFireDamage");
    // Kept in a named variable because items() refers to the object it is called on; called on the
    // temporary from value(), it would outlive it in the loop.
    const json weaponsOfMatch = match.value("weapons", json::object());
    for (const auto& [name, w] : weaponsOfMatch.items()) {
        WeaponTally& t = weapons[name];
        t.shots += CountOr0(w, "shots");
        t.shotsHit += CountOr0(w, "shotsHit");
        t.rays += CountOr0(w, "rays");
        t.hits += CountOr0(w, "hits");
        t.damage += CountOr0(w, "damage");
        t.kills += CountOr0(w, "kills");
        t.deaths += CountOr0(w, "deaths");
    }
    for (const json& kill : match.value("kills", json::array())) {
        const json& victim = kill.value("victim", json(nullptr));
        if (victim.is_object()) {
            if (auto p = Position(seed, victim.value("position", json(nullptr)))) {
                deaths.push_back(*p);
            }
        }
    }
    for (const json& sight : match.value("firstSightToKill", json::array())) {
        // An entry may be an object with a "seconds" field or the bare number itself.
        const json& seconds = sight.is_object() ? sight.value("seconds", json(nullptr)) : sight;
        if (seconds.is_number()) {
            firstSightToKill.Add(seconds.get<double>(), SightBins);
        }
    }
    for (const json& s : match.value("stuck", json::array())) {
        if (auto p = Position(seed, s.is_object() ? s.value("position", json(nullptr)) : json(nullptr))) {
            stuck.push_back(*p);
        }
    }
    const json allocations = match.value("allocations", json::object());
    // Only matches that report a number count as samples, so those without one do not pull the
    // mean down.
    if (allocations.is_object() && allocations.value("steadyPlay", json(nullptr)).is_number()) {
        const std::uint64_t n = CountOr0(allocations, "steadyPlay");
        ++allocationSamples;
        allocationSum += n;
        allocationMax = std::max(allocationMax, n);
    }
}

// Gives the same figures as adding the matches of both tallies to one: counts and sums add, lists
// are joined, and the allocation maximum is the larger of the two.
void Tally::Merge(const Tally& o)
{
    matches += o.matches;
    undecided += o.undecided;
    draws += o.draws;
    for (const auto& [team, n] : o.wins) {
        wins[team] += n;
    }
    rounds += o.rounds;
    eliminations += o.eliminations;
    timeOuts += o.timeOuts;
    roundLength.Merge(o.roundLength);
    firstSightToKill.Merge(o.firstSightToKill);
    damagePerRound.Merge(o.damagePerRound);
    damage += o.damage;
    friendlyFireDamage += o.friendlyFireDamage;
    for (const auto& [name, w] : o.weapons) {
        WeaponTally& t = weapons[name];
        t.shots += w.shots;
        t.shotsHit += w.shotsHit;
        t.rays += w.rays;
        t.hits += w.hits;
        t.damage += w.damage;
        t.kills += w.kills;
        t.deaths += w.deaths;
    }
    Append(deaths, o.deaths);
    Append(stuck, o.stuck);
    allocationSamples += o.allocationSamples;
    allocationSum += o.allocationSum;
    allocationMax = std::max(allocationMax, o.allocationMax);
}

// Groups positions by x and z and ignores the height, so two floors above each other share a
// square. A cell counts the different matches and the stuck positions separately: seeds 7, 3 and 7
// give 2 matches and 3 stuck.
std::vector<StuckCell> Tally::StuckCells(double cellSize) const
{
    struct Key {
        std::int64_t x, z;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::pair<std::vector<std::uint64_t>, std::uint64_t>> cells;   // seeds, stuck bots
    for (const MapPoint& p : stuck) {
        // Floor, not a plain cast, keeps the squares around 0 apart: with size 2, x = -0.5 falls
        // in square -1 with centre -1, and x = 0.5 in square 0 with centre 1. A cast would put
        // both in square 0.
        auto& [seeds, count] = cells[{std::int64_t(std::floor(p.x / cellSize)), std::int64_t(std::floor(p.z / cellSize))}];
        seeds.push_back(p.seed);
        ++count;
    }
    std::vector<StuckCell> out;
    for (auto& [key, cell] : cells) {
        std::vector<std::uint64_t>& seeds = cell.first;
        // std::unique removes only neighbouring duplicates, so the seeds must be sorted first.
        std::sort(seeds.begin(), seeds.end());
        const auto distinct = std::size_t(std::unique(seeds.begin(), seeds.end()) - seeds.begin());
        out.push_back({(double(key.x) + 0.5) * cellSize, (double(key.z) + 0.5) * cellSize, distinct, cell.second});
    }
    // Being stable, the sort leaves ties in the map's order, by x and then z, so equal input
    // always gives an equal list.
    std::stable_sort(out.begin(), out.end(), [](const StuckCell& a, const StuckCell& b) {
        return a.matches != b.matches ? a.matches > b.matches : a.stuck > b.stuck;
    });
    return out;
}

json Tally::ToJson() const
{
    // Draws count as decided. Of 10 matches with 2 undecided and 1 draw, a team with 4 wins has a
    // rate of 4 / 8 = 0.5, and the rates of the teams add up to less than 1.
    const std::uint64_t decided = matches - undecided;
    json winRates = json::object();
    for (const auto& [team, n] : wins) {
        winRates[team] = Rate(n, decided);
    }
    json weaponsOut = json::object();
    // The total needs a pass of its own, as each weapon's share is divided by the kills of all of
    // them.
    std::uint64_t allKills = 0;
    for (const auto& [name, w] : weapons) {
        allKills += w.kills;
    }
    for (const auto& [name, w] : weapons) {
        weaponsOut[name] = {{"shots", w.shots},   {"shotsHit", w.shotsHit}, {"rays", w.rays},
                            {"hits", w.hits},     {"damage", w.damage},     {"kills", w.kills},
                            {"deaths", w.deaths}, {"hitRate", Rate(w.shotsHit, w.shots)},
                            {"killShare", Rate(w.kills, allKills)}};
    }
    return {{"matches", matches},
            {"undecided", undecided},
            {"draws", draws},
            {"wins", wins},
            {"winRate", winRates},
            {"rounds", {{"count", rounds},
                        {"elimination", eliminations},
                        {"timeOut", timeOuts},
                        {"timeOutRate", Rate(timeOuts, rounds)},
                        {"length", roundLength.ToJson()}}},
            {"weapons", weaponsOut},
            {"firstSightToKill", firstSightToKill.ToJson()},
            {"damage", {{"total", damage},
                        {"friendlyFire", friendlyFireDamage},
                        {"perRound", damagePerRound.ToJson()}}},
            {"deaths", PointsToJson(deaths)},
            {"stuck", PointsToJson(stuck)},
            {"stuckCount", stuck.size()},
            {"allocationsSteadyPlay", {{"matches", allocationSamples},
                                       {"sum", allocationSum},
                                       {"mean", allocationSamples ? double(allocationSum) / double(allocationSamples) : 0.0},
                                       {"max", allocationMax}}}};
}

// Reads the raw figures that ToJson wrote; a counter added to the tally has to be added here, in
// ToJson and in Merge, or it is lost when shards are combined. A missing field throws BadField,
// which Summary::FromJson turns into its error text.
Tally Tally::FromJson(const json& j, const std::string& pointer)
{
    const Reader r(j, pointer);
    Tally t;
    t.matches = r.At("matches").Count();
    t.undecided = r.At("undecided").Count();
    t.draws = r.At("draws").Count();
    const Reader wins = r.At("wins");
    // Checked before the loop, because items() on a list would hand out indices as team names.
    wins.Size(json::value_t::object);
    for (const auto& [team, n] : j.at("wins").items()) {
        t.wins[team] = wins.At(team).Count();
    }
    const Reader rounds = r.At("rounds");
    t.rounds = rounds.At("count").Count();
    t.eliminations = rounds.At("elimination").Count();
    t.timeOuts = rounds.At("timeOut").Count();
    t.roundLength = Histogram::FromJson(rounds.At("length").Raw(), rounds.Pointer() + "/length");
    t.firstSightToKill = Histogram::FromJson(r.At("firstSightToKill").Raw(), pointer + "/firstSightToKill");
    const Reader damage = r.At("damage");
    t.damage = damage.At("total").Count();
    t.friendlyFireDamage = damage.At("friendlyFire").Count();
    t.damagePerRound = Histogram::FromJson(damage.At("perRound").Raw(), damage.Pointer() + "/perRound");
    const Reader weapons = r.At("weapons");
    weapons.Size(json::value_t::object);
    for (const auto& [name, value] : j.at("weapons").items()) {
        const Reader w = weapons.At(name);
        // Filled by position, so the order here must follow the order of the fields in
        // WeaponTally.
        t.weapons[name] = {w.At("shots").Count(),  w.At("shotsHit").Count(), w.At("rays").Count(), w.At("hits").Count(),
                           w.At("damage").Count(), w.At("kills").Count(),    w.At("deaths").Count()};
    }
    t.deaths = PointsFromJson(r.At("deaths"));
    t.stuck = PointsFromJson(r.At("stuck"));
    const Reader allocations = r.At("allocationsSteadyPlay");
    t.allocationSamples = allocations.At("matches").Count();
    t.allocationSum = allocations.At("sum").Count();
    t.allocationMax = allocations.At("max").Count();
    return t;
}

// The same match goes to the overall tally and to one map's tally, so the maps together add up to
// the overall figures. A result whose map is absent or not a string is kept under "(no map)".
void Summary::AddMatch(std::uint64_t seed, const json& match, std::uint64_t peakMemoryKb)
{
    m_seeds.push_back(seed);
    m_peakMemory.emplace_back(seed, peakMemoryKb);
    m_overall.AddMatch(seed, match);
    const json& map = match.contains("map") ? match["map"] : json(nullptr);
    m_maps[map.is_string() ? map.get<std::string>() : "(no map)"].AddMatch(seed, match);
}

// The seed is recorded although no tally changes, so Merge also refuses a seed that failed in one
// summary and appears in the other.
void Summary::AddFailure(const Failure& failure)
{
    m_seeds.push_back(failure.seed);
    m_failures.push_back(failure);
}

// Both refusals come before the first change, so a false return leaves this summary as it was.
bool Summary::Merge(const Summary& other, std::string& error)
{
    // The seed range and the shard differ between shards by design; the rest must agree.
    const auto comparable = [](json o) {
        for (const char* key : {"seed", "matches", "shard", "jobs", "interrupted"}) {
            o.erase(key);
        }
        return o;
    };
    // Empty options match anything, so a fresh Summary can be the start of a merge; it then takes
    // over the options of the first one merged in.
    if (!options.empty() && !other.options.empty() && comparable(options) != comparable(other.options)) {
        error = "the summaries were run with other options (" + comparable(options).dump() + " and " +
                comparable(other.options).dump() + ")";
        return false;
    }
    // A sorted copy allows a binary search per seed and leaves m_seeds in its own order.
    std::vector<std::uint64_t> mine = m_seeds;
    std::sort(mine.begin(), mine.end());
    for (std::uint64_t seed : other.m_seeds) {
        if (std::binary_search(mine.begin(), mine.end(), seed)) {
            error = "seed " + std::to_string(seed) + " is in both summaries";
            return false;
        }
    }
    if (options.empty()) {
        options = other.options;
    }
    Append(m_seeds, other.m_seeds);
    Append(m_peakMemory, other.m_peakMemory);
    Append(m_failures, other.m_failures);
    AddSimulatorPeak(other.m_simulatorPeakKb);
    m_overall.Merge(other.m_overall);
    for (const auto& [map, tally] : other.m_maps) {
        m_maps[map].Merge(tally);
    }
    return true;
}

// Sorts copies of the lists, so this object is unchanged and summaries merged in another order
// give the same lists.
json Summary::ToJson() const
{
    std::vector<std::uint64_t> seeds = m_seeds;
    std::sort(seeds.begin(), seeds.end());
    auto failures = m_failures;
    std::sort(failures.begin(), failures.end());
    json crashes = json::array();
    for (const Failure& f : failures) {
        crashes.push_back({{"seed", f.seed}, {"kind", f.kind}, {"code", f.code}, {"reason", f.reason}});
    }
    auto memory = m_peakMemory;
    // Pairs sort by seed first, so the tenths compared below are the lowest and highest seeds.
    std::sort(memory.begin(), memory.end());
    std::uint64_t peak = 0, sum = 0;
    json bySeed = json::array();
    for (const auto& [seed, kb] : memory) {
        peak = std::max(peak, kb);
        sum += kb;
        bySeed.push_back({seed, kb});
    }
    // Growth: the mean peak of the last tenth of the seeds against the first tenth. Each match
    // has a process of its own, so anything but about 1 means the game's peak depends on the seed
    // range rather than on how many matches ran.
    const std::size_t tenth = std::max<std::size_t>(1, memory.size() / 10);
    double first = 0.0, last = 0.0;
    // Both sums cover the same number of matches, so their ratio equals the ratio of the means. 25
    // matches compare the first 2 with the last 2, and a single match is compared with itself. The
    // second test matters when there are none, as `tenth` is still 1.
    for (std::size_t i = 0; i < tenth && i < memory.size(); ++i) {
        first += double(memory[i].second);
        last += double(memory[memory.size() - 1 - i].second);
    }
    json maps = json::object();
    // A stuck position recurs when bots are found stuck in its square in many matches: per map
    // (positions of two maps are unrelated), and the worst squares of every map together.
    struct MapCell {
        // Points at the key inside m_maps, which stays valid because this method does not change
        // the map.
        const std::string* map;
        StuckCell cell;
        double share;
    };
    std::vector<MapCell> allCells;
    const auto cellJson = [](const StuckCell& c, double share) {
        return json{{"x", c.x}, {"z", c.z}, {"matches", c.matches}, {"share", share}, {"stuck", c.stuck}};
    };
    for (const auto& [name, tally] : m_maps) {
        json t = tally.ToJson();
        json top = json::array();
        double maxShare = 0.0;
        for (const StuckCell& c : tally.StuckCells(StuckCellSize)) {
            // Measured against the matches on this map only: stuck in the square in 3 of 12
            // matches gives 0.25.
            const double share = Rate(c.matches, tally.matches);
            maxShare = std::max(maxShare, share);
            // Cells past the listed ten are kept here as well, since the overall ranking must see
            // them all before it is cut.
            allCells.push_back({&name, c, share});
            if (top.size() < StuckCellsListed) {
                top.push_back(cellJson(c, share));
            }
        }
        t["stuckCells"] = {{"cellSize", StuckCellSize}, {"maxShare", maxShare}, {"top", top}};
        maps[name] = std::move(t);
    }
    // Ranked by share and not by matches, so that a map played less is not hidden: 3 of 5 matches
    // comes before 10 of 100.
    std::stable_sort(allCells.begin(), allCells.end(), [](const MapCell& a, const MapCell& b) { return a.share > b.share; });
    json overallTop = json::array();
    for (std::size_t i = 0; i < allCells.size() && i < StuckCellsListed; ++i) {
        json c = cellJson(allCells[i].cell, allCells[i].share);
        c["map"] = *allCells[i].map;
        overallTop.push_back(std::move(c));
    }
    json overall = m_overall.ToJson();
    overall["stuckCells"] = {{"cellSize", StuckCellSize},
                             {"maxShare", allCells.empty() ? 0.0 : allCells.front().share},
                             {"top", overallTop}};
    // "seeds" includes the failed matches and "matchesPlayed" does not, so they differ by the
    // number of crashes.
    return {{"version", 1},
            {"options", options},
            {"seeds", seeds},
            {"matchesPlayed", m_overall.matches},
            {"overall", overall},
            {"maps", maps},
            {"crashes", crashes},
            {"peakMemoryKb", {{"max", peak},
                              {"mean", memory.empty() ? 0.0 : double(sum) / double(memory.size())},
                              {"growth", first > 0.0 ? last / first : 0.0},
                              {"bySeed", bySeed},
                              {"simulator", m_simulatorPeakKb}}}};
}

// Everything is read into a local Summary and moved to `out` at the very end, so a failure leaves
// `out` untouched.
bool Summary::FromJson(const json& j, Summary& out, std::string& error)
{
    try {
        const Reader r(j, "");
        // Checked first, so a file in another format is refused for its version and not for some
        // missing field.
        if (r.At("version").Count() != 1) {
            throw BadField("/version is not 1");
        }
        Summary s;
        s.options = r.At("options").Raw();
        const Reader seeds = r.At("seeds");
        for (std::size_t i = 0; i < seeds.Size(json::value_t::array); ++i) {
            s.m_seeds.push_back(seeds.At(i).Count());
        }
        s.m_overall = Tally::FromJson(r.At("overall").Raw(), "/overall");
        const Reader maps = r.At("maps");
        maps.Size(json::value_t::object);
        for (const auto& [name, value] : j.at("maps").items()) {
            s.m_maps[name] = Tally::FromJson(value, "/maps/" + name);
        }
        const Reader crashes = r.At("crashes");
        for (std::size_t i = 0; i < crashes.Size(json::value_t::array); ++i) {
            const Reader c = crashes.At(i);
            // The code is read with Number because Count would refuse a negative one.
            s.m_failures.push_back({c.At("seed").Count(), c.At("kind").String(), static_cast<int>(c.At("code").Number()),
                                    c.At("reason").String()});
        }
        const Reader memory = r.At("peakMemoryKb");
        const Reader bySeed = memory.At("bySeed");
        for (std::size_t i = 0; i < bySeed.Size(json::value_t::array); ++i) {
            s.m_peakMemory.emplace_back(bySeed.At(i).At(0).Count(), bySeed.At(i).At(1).Count());
        }
        if (memory.Raw().contains("simulator")) {   // summaries of older simulators lack it
            s.m_simulatorPeakKb = memory.At("simulator").Count();
        }
        out = std::move(s);
        return true;
    } catch (const BadField& e) {
        error = e.what();
    } catch (const json::exception& e) {
        error = e.what();
    }
    return false;
}

} // namespace Sim
