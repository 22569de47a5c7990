/*
 * Turns the arguments of fivefold-sim into a SimOptions, and computes the seeds a shard plays and
 * the path of the report. Parsing goes through the arguments once, left to right, each option
 * checking its own value, and then checks what depends on several options together. ShardSeeds
 * leans on the last of those checks, because it adds offsets to the first seed without looking for
 * overflow. A refused argument comes back as false with one line of text for the caller to print.
 */
#include "SimCommandLine.h"

#include <charconv>

namespace Sim {

// The text repeats defaults that SimOptions sets, such as the first seed 1 and the 600 seconds, so
// a change there needs the same change here.
const char* SimUsageText()
{
    return "Usage: fivefold-sim --matches N [options]\n"
           "       fivefold-sim merge A.json B.json ... -o OUT.json [--assets DIR]\n"
           "\n"
           "Plays N seeded headless matches, each in a process of its own, and writes a JSON\n"
           "summary (-o) and an HTML report beside it (same name, .html).\n"
           "\n"
           "  --matches N        matches in the whole run (seeds S .. S+N-1)\n"
           "  --seed S           the first seed (default 1)\n"
           "  --jobs J           match processes at a time (default: the number of cores)\n"
           "  --shard K/N        play only the K-th of N equal slices of the seeds (1 <= K <= N)\n"
           "  --map M            play map M; --weapon W: draw weapon W; --skill K: bot skill K.\n"
           "                     Each is passed to the game when the game takes it (see its --help);\n"
           "                     otherwise it is recorded in the summary's options and a warning says\n"
           "                     that the matches are not restricted by it\n"
           "  --no-autopilot     leave the player's character to nobody (by default the game's\n"
           "                     --autopilot plays it, so that both teams are five fighters)\n"
           "  -o FILE            the summary (default fivefold-sim.json)\n"
           "  --game PATH        the game's executable (default: fivefold beside this program)\n"
           "  --assets DIR       the game's assets: passed to the game, read for the map outlines\n"
           "  --work DIR         where each match keeps its files (default: a new temporary folder)\n"
           "  --keep             keep the files of the matches that worked too\n"
           "  --timeout SECONDS  kill a match process that runs longer (default 600)\n"
           "  --help             show this text\n"
           "\n"
           "A progress line (matches done of N, rate, time left) goes to standard error.\n"
           "Exit status: 0 every match gave a result; 1 some match process failed (see the summary's\n"
           "\"crashes\"); 2 the command line or an input cannot be used; 3 the summary or the\n"
           "report could not be written; 130 interrupted (the summary holds what finished).\n";
}

namespace {

// The whole text must be the number: from_chars stops at the first character it can't use, so
// "12x" fails on ptr != end, and a leading space or plus sign fails at once. A minus sign fails
// for the unsigned types. After a failure `out` may already hold the leading digits, so callers
// must not use it.
template <typename T>
bool ParseNumber(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

// Options are written into `o` as they are met, so after a false return it may be half filled. The
// word merge counts only as the first argument; anywhere else in a run it is an unknown option.
bool ParseSimCommandLine(const std::vector<std::string>& args, SimOptions& o, std::string& error)
{
    std::size_t i = 0;
    if (!args.empty() && args[0] == "merge") {
        o.merge = true;
        i = 1;
    }
    bool sawMatches = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current one and moves `i` onto it, so the loop's own ++i
        // then steps past the value. A following "--jobs" is taken for a forgotten value and
        // refused, but a single dash passes, which lets a value such as "-5" reach the number
        // check and its clearer message.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        const auto runOnly = [&]() {
            if (o.merge) {
                error = a + " belongs to a run, not to merge";
                return false;
            }
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "-o" || a == "--output") {
            const std::string* v = value("a file name");
            if (!v) return false;
            o.output = *v;
        } else if (a == "--assets") {
            const std::string* v = value("a folder");
            if (!v) return false;
            o.assets = *v;
        } else if (o.merge && a.rfind("-", 0) != 0) {
            o.inputs.push_back(a);
        } else if (a == "--matches" || a == "--seed") {
            if (!runOnly()) return false;
            const std::string* v = value("a whole number");
            if (!v) return false;
            // A reference picks the field, so both options share one check. Seed 0 is allowed,
            // while 0 matches is not.
            std::uint64_t& target = a == "--matches" ? o.matches : o.seed;
            if (!ParseNumber(*v, target) || (a == "--matches" && target == 0)) {
                error = a + " needs a whole number" + (a == "--matches" ? " of 1 or more" : "") + ", not '" + *v + "'";
                return false;
            }
            sawMatches = sawMatches || a == "--matches";
        } else if (a == "--jobs") {
            if (!runOnly()) return false;
            const std::string* v = value("a number of processes");
            if (!v) return false;
            // The field's default of 0 means the number of cores, but a 0 that is typed is
            // refused.
            if (!ParseNumber(*v, o.jobs) || o.jobs < 1) {
                error = "--jobs needs a number of processes (1 or more), not '" + *v + "'";
                return false;
            }
        } else if (a == "--shard") {
            if (!runOnly()) return false;
            const std::string* v = value("K/N");
            if (!v) return false;
            const std::size_t slash = v->find('/');
            // The tests run left to right, so the range is checked only once both halves are
            // numbers. "3/8" gives 3 and 8; "0/4", "5/4", "2/" and "1/2/3" are refused, the last
            // because "2/3" is not a whole number.
            if (slash == std::string::npos || !ParseNumber(v->substr(0, slash), o.shardIndex) ||
                !ParseNumber(v->substr(slash + 1), o.shardCount) || o.shardCount < 1 || o.shardIndex < 1 ||
                o.shardIndex > o.shardCount) {
                error = "--shard needs K/N with 1 <= K <= N, not '" + *v + "'";
                return false;
            }
        } else if (a == "--map" || a == "--weapon" || a == "--skill" || a == "--game" || a == "--work") {
            if (!runOnly()) return false;
            const std::string* v = value(a == "--game" ? "a program" : a == "--work" ? "a folder" : "a name");
            if (!v) return false;
            std::string& target = a == "--map" ? o.map : a == "--weapon" ? o.weapon : a == "--skill" ? o.skill
                                : a == "--game" ? o.game : o.workDir;
            target = *v;
        } else if (a == "--timeout") {
            if (!runOnly()) return false;
            const std::string* v = value("a number of seconds");
            if (!v) return false;
            // Written as a negated comparison because from_chars also reads "nan", which is not
            // above 0 and so is refused here too.
            if (!ParseNumber(*v, o.timeoutSeconds) || !(o.timeoutSeconds > 0.0)) {
                error = "--timeout needs a number of seconds above 0, not '" + *v + "'";
                return false;
            }
        } else if (a == "--keep") {
            if (!runOnly()) return false;
            o.keepWork = true;
        } else if (a == "--no-autopilot") {
            if (!runOnly()) return false;
            o.autopilot = false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Help skips the checks for missing options below, so --help works alone, but a bad argument
    // before or after it has already returned false.
    if (o.help) {
        return true;
    }
    if (o.merge && o.inputs.empty()) {
        error = "merge needs the summaries to combine: fivefold-sim merge A.json B.json ... -o OUT.json";
        return false;
    }
    if (!o.merge && !sawMatches) {
        error = "--matches N is needed";
        return false;
    }
    // Subtracting keeps the test itself from wrapping, as seed + matches could. With a seed of
    // UINT64_MAX - 5, up to 5 matches pass and 6 are refused.
    if (!o.merge && o.matches > UINT64_MAX - o.seed) {
        error = "--seed and --matches run past the largest seed";
        return false;
    }
    return true;
}

// For 10 seeds from 1 in 3 slices, q is 3 and r is 1, the bounds are 0, 3, 6 and 10, and the
// slices are 1-3, 4-6 and 7-10. With fewer seeds than slices some slices are empty. An index
// outside 1 .. count gives an empty list as well.
std::vector<std::uint64_t> ShardSeeds(std::uint64_t first, std::uint64_t total, int index, int count)
{
    std::vector<std::uint64_t> seeds;
    if (count < 1 || index < 1 || index > count) {
        return seeds;
    }
    // Slice k holds [floor((k-1) * total / count), floor(k * total / count)), computed as
    // q * k + floor(r * k / count) for total = q * count + r, which cannot overflow.
    const std::uint64_t n = unsigned(count), q = total / n, r = total % n;
    // The end of slice k is the start of slice k + 1, so the slices leave no gap and share no
    // seed. The product comes before the division, since r / n alone would be 0.
    const auto bound = [&](int k) { return q * unsigned(k) + r * unsigned(k) / n; };
    const std::uint64_t begin = bound(index - 1), end = bound(index);
    seeds.reserve(end - begin);
    for (std::uint64_t i = begin; i < end; ++i) {
        seeds.push_back(first + i);
    }
    return seeds;
}

std::string ReportPathFor(const std::string& summaryPath)
{
    const std::string suffix = ".json";
    // The size must exceed the suffix, so a file named just ".json" becomes ".json.html" instead
    // of losing its whole name. The comparison minds case: "a.JSON" becomes "a.JSON.html".
    if (summaryPath.size() > suffix.size() && summaryPath.compare(summaryPath.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return summaryPath.substr(0, summaryPath.size() - suffix.size()) + ".html";
    }
    return summaryPath + ".html";
}

} // namespace Sim
