// The HTML report in a real headless browser: built from the three recorded matches, it loads
// without a script error and every chart draws marks. Skipped only when Chromium is missing on a
// developer's machine; on CI (CI set) a missing browser fails the test.
#include "MapOutline.h"
#include "Report.h"
#include "Summary.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace {

using nlohmann::json;

std::string FindChromium()
{
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        const std::string probe = std::string("command -v ") + name + " > /dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            return name;
        }
    }
    return "";
}

TEST(SimReport, LoadsInAHeadlessBrowserWithEveryChartDrawn)
{
    const std::string browser = FindChromium();
    if (browser.empty()) {
        if (std::getenv("CI")) {
            FAIL() << "Chromium is needed on CI to check the report (tools/install-deps.sh installs it)";
        }
        GTEST_SKIP() << "Chromium is not installed (apt-get install chromium); the report is not checked in a browser";
    }
    Sim::Summary summary;
    for (int n = 1; n <= 3; ++n) {
        std::ifstream in(std::string(FIVEFOLD_SIM_TEST_DATA) + "/results/match-" + std::to_string(n) + ".json");
        summary.AddMatch(100 + n, json::parse(in)["matches"][0], 30000);
    }
    summary.AddFailure({104, "crash", 11, "killed by SIGSEGV <core dumped> & more"});
    std::map<std::string, Sim::MapOutline> outlines;
    std::string error;
    ASSERT_TRUE(Sim::LoadMapOutline(FIVEFOLD_ASSETS_DIR, "Courtyard", outlines["Courtyard"], error)) << error;
    // Depot is drawn without its outline: the heat map still has its marks.

    TestSupport::TempDir dir;
    const std::string page = dir / "report.html";
    std::ofstream(page) << Sim::BuildReport(summary.ToJson(), outlines);

    const std::string dom = dir / "dom.html";
    // A profile of its own, no sandbox (containers), a short virtual time for the load event.
    const std::string command = "timeout -k 5 120 " + browser + " --headless --no-sandbox --disable-gpu --no-first-run" +
                                " --user-data-dir=" + (dir / "profile") + " --virtual-time-budget=5000 --dump-dom file://" +
                                page + " > " + dom + " 2> " + (dir / "browser.txt");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the browser failed: " << command;
    std::ifstream in(dom);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t start = text.find("<body");
    ASSERT_NE(start, std::string::npos) << text.substr(0, 500);
    const std::string tag = text.substr(start, text.find('>', start) - start + 1);
    // Win rate, round length, weapons and one heat map per map: five charts, all with data.
    EXPECT_NE(tag.find("data-charts=\"5\""), std::string::npos) << tag;
    EXPECT_NE(tag.find("data-charts-drawn=\"5/5\""), std::string::npos) << tag;
    EXPECT_EQ(tag.find("data-errors"), std::string::npos) << tag;
    EXPECT_NE(text.find("killed by SIGSEGV &lt;core dumped&gt; &amp; more"), std::string::npos) << "text is escaped";
    for (const char* link : {"src=", "href=", "url(", "@import"}) {
        EXPECT_EQ(text.find(link), std::string::npos) << "the page loads nothing else: " << link;
    }
}

} // namespace
