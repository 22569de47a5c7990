/*
 * Answers questions about the machine and the running process: memory, system name, network
 * reachability, application identity, command line, focus and quit request. What can change lives
 * in one State behind GetState, which the setters write and the getters read back. Reachability
 * takes the longest path: an override wins, otherwise the kernel's route table is read, parsed and
 * the answer cached for a short time.
 */
#include "engine/platform/Device.h"

#include "engine/platform/Log.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef FIVEFOLD_APP_ID
#define FIVEFOLD_APP_ID "org.fivefold.game"
#endif
#ifndef FIVEFOLD_VERSION
#define FIVEFOLD_VERSION "0.0.0"
#endif

namespace Engine::Device {

namespace {

struct State {
    ReachabilityOverride reachabilityOverride = ReachabilityOverride::None;
    // This value and cachedAt mean nothing until cacheValid is set by the first read of the route
    // table.
    Reachability cachedReachability = Reachability::NotReachable;
    std::chrono::steady_clock::time_point cachedAt{};
    bool cacheValid = false;
    std::vector<std::string> arguments;
    // The arguments joined once by SetCommandLine, so that CommandLine can hand out a reference.
    std::string commandLine;
    bool focused = true;
    bool quitRequested = false;
};

State& GetState()
{
    static State state;
    return state;
}

// A file that cannot be opened reads as an empty string. For the callers that means no
// distribution name, or a route table without routes and so NotReachable.
std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PRETTY_NAME="Debian GNU/Linux 12 (bookworm)" -> Debian GNU/Linux 12 (bookworm)
std::string DistributionName()
{
    std::istringstream in(ReadWholeFile("/etc/os-release"));
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "PRETTY_NAME=";
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind(key, 0) == 0) {
            std::string value = line.substr(key.size());
            // Quotes come off only as a matching pair. The size check keeps a value that is a
            // single quote character from counting as both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

bool InterfaceIsUp(std::string_view iface)
{
    const std::string path = "/sys/class/net/" + std::string(iface) + "/operstate";
    std::ifstream in(path);
    std::string state;
    if (!(in >> state)) {
        return true;   // no sysfs entry: trust the route's own up flag
    }
    // Point-to-point and tunnel interfaces report "unknown" while they work.
    return state == "up" || state == "unknown";
}

bool IsCellular(std::string_view iface)
{
    // These are prefixes because interface names carry a number: "wwan0" matches "wwan". substr
    // shortens itself for names shorter than the prefix, so "lo" simply compares unequal.
    for (std::string_view prefix : {"rmnet", "wwan", "ccmni", "ppp", "pdp"}) {
        if (iface.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

bool ParseHex(std::string_view text, unsigned long& out)
{
    // The whole text has to be hexadecimal digits: "0003" gives 3, while "00zz" stops early at the
    // first z and is refused, as is an empty text.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::int64_t SystemMemoryMB()
{
    const int mb = SDL_GetSystemRAM();
    // A result that is not positive is reported as 0.
    return mb > 0 ? mb : 0;
}

const std::string& OperatingSystem()
{
    // Built on the first call and kept until exit, so the returned reference stays valid and
    // os-release is read once.
    static const std::string description = [] {
        std::string text;
        utsname info{};
        if (uname(&info) == 0) {
            text = std::string(info.sysname) + " " + info.release;
        } else {
            text = SDL_GetPlatform();
        }
        const std::string distribution = DistributionName();
        if (!distribution.empty()) {
            text += " (" + distribution + ")";
        }
        return text;
    }();
    return description;
}

// Looks for a default route, one whose destination and mask are both zero, on an interface that is
// up. With the row "eth0 00000000 0102A8C0 0003 0 0 100 00000000" the flags are 3, which includes
// RouteUp, so the answer is ViaLocalAreaNetwork if isUp agrees. The table comes in as text and the
// interface check as a function, so the parsing itself touches no files.
Reachability ReachabilityFromRouteTable(std::string_view routeTable,
                                        const std::function<bool(std::string_view iface)>& isUp)
{
    constexpr unsigned long RouteUp = 0x0001;   // RTF_UP
    Reachability best = Reachability::NotReachable;
    std::size_t lineStart = 0;
    bool header = true;
    while (lineStart < routeTable.size()) {
        std::size_t lineEnd = routeTable.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = routeTable.size();
        const std::string_view line = routeTable.substr(lineStart, lineEnd - lineStart);
        // For a last line without a newline this lands past the end, which finishes the loop.
        lineStart = lineEnd + 1;
        if (header) {
            header = false;
            continue;
        }
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        std::string_view fields[8];
        std::size_t count = 0, pos = 0;
        while (count < 8 && pos < line.size()) {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            const std::size_t start = pos;
            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
            if (pos > start) fields[count++] = line.substr(start, pos - start);
        }
        // The mask is the eighth column, so a shorter row cannot be judged.
        if (count < 8) continue;
        unsigned long destination = 1, flags = 0, mask = 1;
        if (!ParseHex(fields[1], destination) || !ParseHex(fields[3], flags) || !ParseHex(fields[7], mask)) continue;
        const std::string_view iface = fields[0];
        // isUp comes last because InterfaceIsUp opens a file; rows ruled out by the cheaper tests
        // never get that far.
        if (destination != 0 || mask != 0 || (flags & RouteUp) == 0 || iface == "lo" || !isUp(iface)) continue;
        // A non-cellular route settles the answer at once. A cellular one is only remembered while
        // the search goes on, so the order of the rows does not matter.
        if (!IsCellular(iface)) return Reachability::ViaLocalAreaNetwork;
        best = Reachability::ViaCarrierDataNetwork;
    }
    return best;
}

Reachability GetInternetReachability()
{
    State& s = GetState();
    switch (s.reachabilityOverride) {
    case ReachabilityOverride::Offline: return Reachability::NotReachable;
    case ReachabilityOverride::Online: return Reachability::ViaLocalAreaNetwork;
    case ReachabilityOverride::None: break;
    }
    // Polled by the ad layer every frame while it waits: read the table at most once a second.
    const auto now = std::chrono::steady_clock::now();
    // A table read at 10.0 s serves calls until 11.0 s. The steady clock keeps this true when the
    // system time is changed.
    if (!s.cacheValid || now - s.cachedAt >= std::chrono::seconds(1)) {
        s.cachedReachability = ReachabilityFromRouteTable(ReadWholeFile("/proc/net/route"), InterfaceIsUp);
        s.cachedAt = now;
        s.cacheValid = true;
    }
    return s.cachedReachability;
}

void SetReachabilityOverride(ReachabilityOverride value)
{
    // The cache is left alone: an override is tested before it, and once lifted the usual age
    // check decides whether to read again.
    GetState().reachabilityOverride = value;
}

ReachabilityOverride GetReachabilityOverride()
{
    return GetState().reachabilityOverride;
}

std::string_view ApplicationId()
{
    return FIVEFOLD_APP_ID;
}

std::string_view Version()
{
    return FIVEFOLD_VERSION;
}

bool OpenUrl(const std::string& url)
{
    // Without SDL's video subsystem the address is only logged, and the caller gets false as for a
    // failed open.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Log::Info("Open URL (no display): {}", url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Cannot open {}: {}", url, SDL_GetError());
        return false;
    }
    return true;
}

void SetCommandLine(std::vector<std::string> arguments)
{
    State& s = GetState();
    s.arguments = std::move(arguments);
    // Cleared first so that a second call replaces the text instead of adding to it.
    s.commandLine.clear();
    for (const std::string& a : s.arguments) {
        // Plain joining without quotes: "-a" and "b c" become "-a b c". Code that needs the
        // boundaries has to use CommandLineArguments.
        if (!s.commandLine.empty()) s.commandLine += ' ';
        s.commandLine += a;
    }
}

const std::vector<std::string>& CommandLineArguments()
{
    return GetState().arguments;
}

const std::string& CommandLine()
{
    return GetState().commandLine;
}

bool IsBatchMode()
{
    for (const std::string& argument : GetState().arguments) {
        // Arguments after "--" are not options, so "-- -batchmode" does not turn batch mode on.
        if (argument == "--") break;
        if (argument == "-batchmode" || argument == "-nographics") return true;
    }
    return false;
}

void SetFocus(bool focused)
{
    // Focus counts as held until the first call here says otherwise.
    GetState().focused = focused;
}

bool HasFocus()
{
    return GetState().focused;
}

void RequestQuit(bool requested)
{
    // Only records the wish, for IsQuitRequested to report; passing false withdraws it.
    GetState().quitRequested = requested;
}

bool IsQuitRequested()
{
    return GetState().quitRequested;
}

} // namespace Engine::Device
