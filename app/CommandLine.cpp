#include "CommandLine.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace App {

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
           "  --matches N          exit after the N-th decided match (once the next frame ran)\n"
           "  --record FILE        record this run's input\n"
           "  --replay FILE        play a recorded input back as this run's input\n"
           "  --offline            behave as if there were no internet connection\n"
           "  --online             behave as if there were an internet connection\n"
           "  -- ARGS...           pass the rest uninterpreted (read through the device's command line)\n"
           "\n"
           "Keys while playing: F3 toggles the developer overlay.\n";
}

namespace {
template <typename T>
bool ParseNumber(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool IsFlag(const std::string& text)
{
    return text.rfind("--", 0) == 0 || text == "-batchmode" || text == "-nographics" || text == "-h";
}

// A file the run will write: refused now rather than after a whole match has been played.
bool CheckWritable(const char* option, const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    if (fs::is_directory(file, ec)) {
        error = std::string(option) + ": '" + path + "' is a folder, not a file";
        return false;
    }
    if (fs::exists(file, ec)) {
        if (::access(path.c_str(), W_OK) != 0) {
            error = std::string(option) + ": '" + path + "' cannot be written";
            return false;
        }
        return true;
    }
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!fs::is_directory(folder, ec)) {
        error = std::string(option) + ": the folder '" + folder.string() + "' does not exist";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        error = std::string(option) + ": the folder '" + folder.string() + "' cannot be written";
        return false;
    }
    return true;
}
} // namespace

bool ParseCommandLine(const std::vector<std::string>& args, Options& o, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            if (!ParseNumber(*v, o.frames) || o.frames < 0) {
                error = "--frames needs a number of frames, not '" + *v + "'";
                return false;
            }
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (!v) return false;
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
        } else if (a == "--trace" || a == "--state" || a == "--record" || a == "--replay") {
            const std::string* v = value("a file");
            if (!v) return false;
            std::string& target = a == "--trace" ? o.tracePath : a == "--state" ? o.statePath
                                : a == "--record" ? o.recordPath : o.replayPath;
            target = *v;
        } else if (a == "--matches") {
            const std::string* v = value("a number of matches");
            if (!v) return false;
            if (!ParseNumber(*v, o.matches) || o.matches < 1) {
                error = "--matches needs a number of matches (1 or more), not '" + *v + "'";
                return false;
            }
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--online") {
            o.online = true;
        } else if (a == "--validate") {
            o.validate = true;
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
    if (!o.screenshot.empty() && o.Headless()) {
        error = "--screenshot needs graphics; it cannot be used with -batchmode or -nographics";
        return false;
    }
    if (!o.recordPath.empty() && !o.replayPath.empty()) {
        error = "--record and --replay cannot be given together (a replayed run is not recorded)";
        return false;
    }
    return true;
}

bool CheckPaths(const Options& o, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!o.assetsDir.empty() && !fs::is_directory(o.assetsDir, ec)) {
        error = "--assets: '" + o.assetsDir + "' is not a folder";
        return false;
    }
    if (!o.replayPath.empty()) {
        if (!fs::is_regular_file(o.replayPath, ec) || ::access(o.replayPath.c_str(), R_OK) != 0) {
            error = "--replay: '" + o.replayPath + "' is not a readable file";
            return false;
        }
    }
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--screenshot", &o.screenshot}, {"--trace", &o.tracePath}, {"--state", &o.statePath}, {"--record", &o.recordPath}};
    for (const auto& [option, path] : outputs) {
        if (!path->empty() && !CheckWritable(option, *path, error)) {
            return false;
        }
    }
    return true;
}

} // namespace App
