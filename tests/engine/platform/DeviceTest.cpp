/*
 * Checks how a kernel route table in text form is turned into a reachability answer, and how an
 * override replaces the answer from the real network. The table tests are independent of the
 * machine, because both the table and the up or down state of its interfaces are passed in. The
 * other tests call the process-wide device functions, so they put back the override and the
 * command line they changed before they end.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Engine {
namespace {

using Device::Reachability;

// Column titles in the layout of /proc/net/route, separated by tabs. The well-formed tables start
// with this line, so the parser has to get past it before the first route.
constexpr const char* Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(Device, ReachabilityFromTheRouteTable)
{
    struct Case {
        const char* name;
        std::string table;
        // Interfaces that count as down for this case; an empty set means that each interface
        // asked about is up.
        std::set<std::string> down;
        Reachability expected;
    };
    // A destination of 00000000 marks the default route. In the flags, 0001 means up and 0002
    // means gateway, so 0003 is a working gateway route while 0002 alone is not up. A default
    // route on loopback still gives no reachability, and a LAN route wins over a cellular one even
    // when it is listed later.
    const Case cases[] = {
        {"ethernet default route", std::string(Header) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                                         "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         {}, Reachability::ViaLocalAreaNetwork},
        {"only a local subnet", std::string(Header) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         {}, Reachability::NotReachable},
        {"default route on a downed interface", std::string(Header) + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         {"wlan0"}, Reachability::NotReachable},
        {"route flag not up", std::string(Header) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
         {}, Reachability::NotReachable},
        {"loopback", std::string(Header) + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         {}, Reachability::NotReachable},
        {"cellular, then Wi-Fi wins", std::string(Header) + "rmnet0\t00000000\t01000A0A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                                            "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         {}, Reachability::ViaLocalAreaNetwork},
        {"cellular only", std::string(Header) + "rmnet0\t00000000\t01000A0A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         {}, Reachability::ViaCarrierDataNetwork},
        {"garbage", "not a route table\n\x01\x02 zz\nlo 00 00\n", {}, Reachability::NotReachable},
        {"empty", "", {}, Reachability::NotReachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the place of asking the system about an interface. It looks names up in the
        // current case's set, so it is built anew for each case.
        const auto isUp = [&](std::string_view iface) { return c.down.count(std::string(iface)) == 0; };
        EXPECT_EQ(Device::ReachabilityFromRouteTable(c.table, isUp), c.expected);
    }
}

TEST(Device, ReachabilityOverrideWinsOverTheNetwork)
{
    Device::SetReachabilityOverride(Device::ReachabilityOverride::Offline);
    EXPECT_EQ(Device::GetInternetReachability(), Reachability::NotReachable);
    Device::SetReachabilityOverride(Device::ReachabilityOverride::Online);
    // Only "not unreachable" is checked, which leaves open the kind of network that Online
    // reports.
    EXPECT_NE(Device::GetInternetReachability(), Reachability::NotReachable);
    Device::SetReachabilityOverride(Device::ReachabilityOverride::None);
    (void)Device::GetInternetReachability();   // whatever this machine has; must not fail
}

TEST(Device, ApplicationAndCommandLine)
{
    EXPECT_FALSE(Device::ApplicationId().empty());
    EXPECT_FALSE(Device::Version().empty());
    EXPECT_FALSE(Device::OperatingSystem().empty());
    EXPECT_GT(Device::SystemMemoryMB(), 0);
    EXPECT_FALSE(Device::IsAuthoringEnvironment());

    Device::SetCommandLine({"-batchmode", "-nographics", "--frames", "10"});
    EXPECT_EQ(Device::CommandLine(), "-batchmode -nographics --frames 10");
    EXPECT_EQ(Device::CommandLineArguments().size(), 4u);
    // An empty list gives an empty string, and also clears the arguments for tests that run later
    // in the same process.
    Device::SetCommandLine({});
    EXPECT_EQ(Device::CommandLine(), "");
}

} // namespace
} // namespace Engine
