/*
 * Turns the program's arguments into Options and holds the help text. ParseCommandLine comes first
 * and judges each value and the combinations of options; CheckPaths then takes the filled Options
 * and asks the file system about the paths in them. Both stop at the first problem and return
 * false with a message in error that names the option concerned.
 */
#include "CommandLine.h"

#include "src/bots/BotSkill.h"

#include "engine/platform/OutputFile.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace App {

// The text is one string literal, valid for the whole run and not to be freed. It repeats limits
// and exit codes that live elsewhere (ParseWindowSize, the checks below, Run and JudgeRun), so a
// change there needs one here.
const char* UsageText()
{
    return "Usage: fivefold [options]\n"
           "\n"
           "  --help               show this text and exit\n"
           "  -batchmode           run without a window, as fast as the machine allows\n"
           "  -nographics          the same (either flag makes the run headless)\n"
           "  --frames N           exit cleanly after N frames\n"
           "  --seed S             seed the game's random generator (reproducible runs)\n"
           "  --data-dir DIR       where preferences and the log are kept\n"
           "  --assets DIR         read authored data from DIR (default: the build's assets)\n"
           "  --scene NAME         open scene NAME instead of the launch scene\n"
           "  --screenshot FILE    when the run ends, write its last frame to FILE (PNG)\n"
           "  --validate [DIR]     check every asset, template and scene under DIR and exit\n"
           "  --trace FILE         write one JSON line per event raised on the game's event bus\n"
           "  --state FILE         write a JSON snapshot of the match when the run ends\n"
           "  --result FILE        write a JSON record of each match played (rounds, kills, shots, damage)\n"
           "  --matches N          exit after the N-th decided match (once the next frame ran)\n"
           "  --record FILE        record this run's input\n"
           "  --replay FILE        play a recorded input back as this run's input\n"
           "  --idle-bots          bots equip but stand still and look for nobody (tests, measurements)\n"
           "  --offline            behave as if there were no internet connection\n"
           "  --online             behave as if there were an internet connection\n"
           "  --window WxH         open the window W by H pixels (default 1280x600)\n"
           "  --fullscreen         cover the whole display\n"
           "  --touch              show the touch controls and let the mouse act as a finger\n"
           "  --autopilot          let the bots' brain play the local player through its input\n"
           "  --map NAME           play only map NAME (Courtyard, Depot, Rooftops); the saved progression stays\n"
           "  --weapon NAME        the weapon choice offers and draws only NAME, and bots equip only it\n"
           "  --skill LEVEL        bot skill for this run: easy, normal or hard (the saved setting stays)\n"
           "  --bot-skill LEVEL    the same as --skill\n"
           "  --ads-fail-rate R    share of ad loads that fail, 0 to 1 (default: Ads/Mediation)\n"
           "  --ads-load-seconds S how long an ad takes to load (default: Ads/Mediation)\n"
           "  -- ARGS...           pass the rest uninterpreted (read through the device's command line)\n"
           "\n"
           "Outputs (trace, state, result, recording) appear whole when the run ends, or not at all.\n"
           "A successful headless run ends with one summary line on standard output.\n"
           "\n"
           "Exit status (a failed run says why on its last line of standard error):\n"
           "  0    the run ended: window closed, --frames or --matches reached\n"
           "  1    an output file (--trace, --state, --result, --record, --screenshot) could not be written\n"
           "  2    the command line, a file or folder it names, or the display cannot be used\n"
           "  3    assets failed to load during the run\n"
           "  4    the map did not load\n"
           "  128+N  stopped by signal N: 129 SIGHUP, 130 SIGINT (Ctrl-C), 143 SIGTERM; the outputs\n"
           "       are still written (a second signal ends the run at once: earlier files stay)\n"
           "  When several apply, 1 comes before 4, 4 before 3 and 3 before a signal.\n"
           "\n"
           "Headless runs count as online unless --offline is given, so that ads behave alike on every\n"
           "machine.\n"
           "\n"
           "Keys while playing: F3 toggles the developer overlay; F8 toggles the internet connection\n"
           "(offline, online) to show the ads' no-connection popup.\n";
}

namespace {
// Accepts the text only when all of it is one number that fits T. from_chars skips no leading
// blanks, takes no plus sign and ignores the locale; for an unsigned T it refuses a minus sign as
// well. Callers have to test the result, since out may have been written even when it is false.
template <typename T>
bool ParseNumber(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // For "12x" the conversion itself succeeds with 12 but ptr stops at the x, so the text is
    // refused. An empty text or a number too large for T fails through ec.
    return ec == std::errc() && ptr == end;
}

// Tells an option from a value. Other words with a single dash do not count, so "-5" after
// --frames gets as far as the number check and its clearer message. A file whose name starts with
// two dashes has to be given as "./--name".
bool IsFlag(const std::string& text)
{
    return text.rfind("--", 0) == 0 || text == "-batchmode" || text == "-nographics" || text == "-h";
}

// "1280x720": both sides from 320 to 16384 pixels.
bool ParseWindowSize(const std::string& text, int& width, int& height)
{
    // For "1280x720" x is 4, which leaves "1280" before it and "720" after it. A missing side
    // becomes an empty text and a second x stays in the right half; ParseNumber refuses both.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
    constexpr int MinSide = 320, MaxSide = 16384;
    if (w < MinSide || h < MinSide || w > MaxSide || h > MaxSide) return false;
    // The caller's values are written only once both sides have passed, so a refused size leaves
    // them as they were.
    width = w;
    height = h;
    return true;
}

// Two names for one file: the same path spelled differently, through a link, or a hard link.
bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ec1, ec2;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so outputs
    // that are not there yet can be compared too.
    const fs::path pa = fs::weakly_canonical(Engine::OutputFile::TargetOf(a), ec1);
    const fs::path pb = fs::weakly_canonical(Engine::OutputFile::TargetOf(b), ec2);
    if (!ec1 && !ec2 && pa == pb) {
        return true;
    }
    std::error_code ec;
    // Catches hard links, whose resolved paths differ. When the files cannot be compared, for
    // instance because neither exists, they count as different.
    return fs::equivalent(a, b, ec) && !ec;
}

// Devices such as /dev/null take any number of outputs without harm.
bool IsDevice(const std::string& path)
{
    // status follows links, so a link to a device counts as one. A path that does not exist is not
    // a device; a pipe or a socket is treated like one.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}
} // namespace

// Walks the arguments once and fills o on the way, so after a failure o may hold the options read
// so far and should not be used. When an option that takes a value is repeated, the last one wins.
// Rules about combinations wait until after the loop, because options may come in any order.
bool ParseCommandLine(const std::vector<std::string>& args, Options& o, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value of the current option and moves i onto it, so that
        // the loop goes on behind it. A missing or empty value, or another option in its place, is
        // an error: in "--trace --state s.json" it is --trace that lacks its file. The reference a
        // still names the option after i has moved.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].empty() || IsFlag(args[i + 1])) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--") {
            break;   // the rest belongs to start-up and debug code (Device::CommandLine)
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "-batchmode") {
            o.batchMode = true;
        } else if (a == "-nographics") {
            o.noGraphics = true;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return false;
            // Zero is allowed and makes Run leave its loop before the first frame. Negative counts
            // are refused because Run reads them as no limit.
            if (!ParseNumber(*v, o.frames) || o.frames < 0) {
                error = "--frames needs a number of frames, not '" + *v + "'";
                return false;
            }
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (!v) return false;
            // Parsed into a local first, so o.seed is set only by a good number. A seed of 0 still
            // differs from no seed, for which SeedFor takes the clock.
            std::uint64_t s = 0;
            if (!ParseNumber(*v, s)) {
                error = "--seed needs a whole number, not '" + *v + "'";
                return false;
            }
            o.seed = s;
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return false;
            o.dataDir = *v;
        } else if (a == "--assets") {
            const std::string* v = value("a folder");
            if (!v) return false;
            o.assetsDir = *v;
        } else if (a == "--scene") {
            const std::string* v = value("a scene name");
            if (!v) return false;
            o.scene = *v;
        } else if (a == "--screenshot") {
            const std::string* v = value("a file name");
            if (!v) return false;
            o.screenshot = *v;
        } else if (a == "--trace" || a == "--state" || a == "--result" || a == "--record" || a == "--replay") {
            const std::string* v = value("a file");
            if (!v) return false;
            // The last branch of this chain stands for --replay: an option added to the condition
            // above but not here would land in replayPath.
            std::string& target = a == "--trace" ? o.tracePath : a == "--state" ? o.statePath
                                : a == "--result" ? o.resultPath
                                : a == "--record" ? o.recordPath : o.replayPath;
            target = *v;
        } else if (a == "--matches") {
            const std::string* v = value("a number of matches");
            if (!v) return false;
            // Zero is refused, which lets the check after the loop read a count above 0 as
            // "--matches was given".
            if (!ParseNumber(*v, o.matches) || o.matches < 1) {
                error = "--matches needs a number of matches (1 or more), not '" + *v + "'";
                return false;
            }
        } else if (a == "--idle-bots") {
            o.idleBots = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--online") {
            o.online = true;
        } else if (a == "--window") {
            const std::string* v = value("a size such as 1280x720");
            if (!v) return false;
            if (!ParseWindowSize(*v, o.windowWidth, o.windowHeight)) {
                error = "--window needs a size such as 1280x720 (each side 320 to 16384), not '" + *v + "'";
                return false;
            }
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--map" || a == "--weapon") {
            // Only the name is kept here. ApplyRunChoices compares it with what the assets offer,
            // once Run has set their folder.
            const std::string* v = value(a == "--map" ? "a map name" : "a weapon name");
            if (!v) return false;
            (a == "--map" ? o.map : o.weapon) = *v;
        } else if (a == "--skill" || a == "--bot-skill") {
            const std::string* v = value("easy, normal or hard");
            if (!v) return false;
            // An unknown word gives an empty level, which is told apart from a valid choice just
            // below.
            o.skill = Controller::Bots::BotSkillProfile::ParseLevel(*v);
            if (!o.skill) {
                error = a + " needs easy, normal or hard, not '" + *v + "'";
                return false;
            }
        } else if (a == "--ads-fail-rate" || a == "--ads-load-seconds") {
            const bool rate = a == "--ads-fail-rate";
            const std::string* v = value(rate ? "a share from 0 to 1" : "a number of seconds");
            if (!v) return false;
            double number = 0.0;
            // from_chars also accepts "nan", which fails every comparison; !(number >= 0.0)
            // refuses it where number < 0.0 would let it pass. "inf" falls to an upper limit. So
            // 1.5 is too much for the fail rate but fine as seconds.
            if (!ParseNumber(*v, number) || !(number >= 0.0) || (rate && number > 1.0) || number > 3600.0) {
                error = a + (rate ? " needs a share from 0 to 1, not '" : " needs seconds from 0 to 3600, not '") + *v + "'";
                return false;
            }
            (rate ? o.adsFailRate : o.adsLoadSeconds) = number;
        } else if (a == "--validate") {
            o.validate = true;
            // The folder is optional, so anything that starts with a dash is left for the next
            // round of the loop: "--validate data" takes the folder, "--validate --offline" does
            // not.
            if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) {
                o.validateDir = args[++i];
            }
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (o.offline && o.online) {
        error = "--offline and --online cannot be given together";
        return false;
    }
    // Refused for headless runs only: with a window, F8 can switch the connection back on.
    if (o.offline && o.matches > 0 && o.Headless()) {
        // Nobody can bring the connection back: the first interstitial would stop the run for good.
        error = "--matches cannot finish a headless --offline run (the no-connection popup stops the game); use --frames";
        return false;
    }
    // Run creates a renderer only with graphics and takes the picture from it; without this check
    // a headless run would end with no file and no error.
    if (!o.screenshot.empty() && o.Headless()) {
        error = "--screenshot needs graphics; it cannot be used with -batchmode or -nographics";
        return false;
    }
    // ParseWindowSize accepts no side below 320, so a width above 0 means that --window was given.
    if ((o.windowWidth > 0 || o.fullscreen) && o.Headless()) {
        error = "--window and --fullscreen need graphics; they cannot be used with -batchmode or -nographics";
        return false;
    }
    if (!o.recordPath.empty() && !o.replayPath.empty()) {
        error = "--record and --replay cannot be given together (a replayed run is not recorded)";
        return false;
    }
    return true;
}

// Expects Options that ParseCommandLine has accepted. An empty path means the option was not
// given, since empty values are refused there, and it is skipped here.
bool CheckPaths(const Options& o, std::string& error)
{
    namespace fs = std::filesystem;
    // Passed so that file system errors turn into a plain false instead of an exception; the
    // messages below do not depend on it.
    std::error_code ec;
    if (!o.assetsDir.empty() && !fs::is_directory(o.assetsDir, ec)) {
        error = "--assets: '" + o.assetsDir + "' is not a folder";
        return false;
    }
    if (!o.replayPath.empty()) {
        // The first test refuses missing files and folders, the second a file this user may not
        // read.
        if (!fs::is_regular_file(o.replayPath, ec) || ::access(o.replayPath.c_str(), R_OK) != 0) {
            error = "--replay: '" + o.replayPath + "' is not a readable file";
            return false;
        }
    }
    // A file the run will write is tried now rather than after a whole match has been played.
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--screenshot", &o.screenshot}, {"--trace", &o.tracePath}, {"--state", &o.statePath},
        {"--result", &o.resultPath}, {"--record", &o.recordPath}};
    for (const auto& [option, path] : outputs) {
        if (path->empty()) {
            continue;
        }
        // Otherwise the output would take the place of the recording being replayed. No exception
        // for devices is needed, as the replay path has just been shown to be a regular file.
        if (!o.replayPath.empty() && SameFile(*path, o.replayPath)) {
            error = std::string(option) + ": '" + *path + "' is the file --replay reads";
            return false;
        }
        for (const auto& [otherOption, other] : outputs) {
            // Compares addresses, not texts: this is the entry itself, while two options with the
            // same text still have to be told apart. For --state the loop looks at --screenshot
            // and --trace, then stops.
            if (other == path) {
                break;   // each pair once
            }
            // Two outputs under one name would overwrite each other. Asking about one path is
            // enough, because if both are the same file, both are the device.
            if (!other->empty() && !IsDevice(*path) && SameFile(*path, *other)) {
                error = std::string(option) + ": '" + *path + "' is also the " + otherOption + " file";
                return false;
            }
        }
        std::string problem;
        if (!Engine::OutputFile::CanWrite(*path, problem)) {
            error = std::string(option) + ": " + problem;
            return false;
        }
    }
    return true;
}

} // namespace App
