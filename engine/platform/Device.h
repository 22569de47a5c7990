#pragma once
// Device: what the game may ask about the machine and the application it runs as.
//
//   if (Device::GetInternetReachability() == Reachability::NotReachable) ShowOfflinePopup();
//   Log::Info("{} {} on {}", Device::ApplicationId(), Device::Version(), Device::OperatingSystem());
//   Device::OpenUrl("https://example.org/");
//
// Reachability comes from the operating system's network state (an interface that is up, not
// loopback, and carries the default route); it is read at most once per second. The application
// can pin it with SetReachabilityOverride (the --offline / --online switches, and tests).
// Everything here is main-thread only, except the constant getters.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Device {

// --- machine ---------------------------------------------------------------------------------
std::int64_t SystemMemoryMB();            // installed memory, 0 when unknown
const std::string& OperatingSystem();     // "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12)", ...
constexpr bool IsAuthoringEnvironment() { return false; }   // no editor: always a build

// --- network ---------------------------------------------------------------------------------
enum class Reachability {
    NotReachable,
    ViaCarrierDataNetwork,   // a cellular interface holds the default route
    ViaLocalAreaNetwork,     // Ethernet or Wi-Fi
};
enum class ReachabilityOverride { None, Offline, Online };

Reachability GetInternetReachability();
void SetReachabilityOverride(ReachabilityOverride value);
ReachabilityOverride GetReachabilityOverride();

// Reads the reachability from a routing table in the format of /proc/net/route. `isUp` tells
// whether an interface is up (the default reads /sys/class/net/<name>/operstate).
Reachability ReachabilityFromRouteTable(std::string_view routeTable,
                                        const std::function<bool(std::string_view iface)>& isUp);

// --- application -----------------------------------------------------------------------------
std::string_view ApplicationId();         // from the build (FIVEFOLD_APP_ID)
std::string_view Version();               // from the build (FIVEFOLD_VERSION)

// Opens the URL with the platform's browser. Without a display (headless runs) it only logs it
// and returns false.
bool OpenUrl(const std::string& url);

// The process command line, set once by the application at start (argv[0] excluded).
void SetCommandLine(std::vector<std::string> arguments);
const std::vector<std::string>& CommandLineArguments();
const std::string& CommandLine();         // the arguments joined by single spaces
// -batchmode or -nographics among the arguments before "--": nobody watches or clicks.
bool IsBatchMode();

// Focus: recorded here by World::NotifyFocus, which the application calls when the window gains
// or loses focus (the world also tells its components).
void SetFocus(bool focused);
bool HasFocus();                           // true until told otherwise

// Quitting: a desktop build offers a quit button; pressing it asks, and the application ends
// its loop after the frame. Phones leave quitting to the operating system.
#ifdef __ANDROID__
constexpr bool IsDesktop() { return false; }
#else
constexpr bool IsDesktop() { return true; }
#endif
void RequestQuit(bool requested = true);   // false takes a request back (tests)
bool IsQuitRequested();

} // namespace Engine::Device
