// The screens around the ads: the in-match 3-2-1 popup, the house-ad window and the menu's
// share and heart buttons.
#include "../ui/UiTestSupport.h"

#include "src/services/HouseAdWindow.h"
#include "src/ui/ShareHeart.h"
#include "src/ui/UIAdvertisementPopup.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Device.h"
#include "engine/platform/Share.h"
#include "engine/ui/Button.h"

#include <string>
#include <vector>

using Controller::Events;
using Corekit::EventHandler;

namespace {

// Drives three screens with match events, button clicks and advancing time, then reads what each
// one shows or reports. Every screen is built under an inactive root, gets its fields assigned and
// is activated last, so its component first becomes active with its references in place. The
// house-ad and share fixtures also change process-wide device or share state, which their
// destructors put back for the tests that follow.
class AdScreensTest : public UiTest::UiFixture {
protected:
    Engine::SceneObject& Child(const std::string& name, Engine::SceneObject& parent)
    {
        return world.CreateObject(name, &parent.GetTransform());
    }
};

TEST_F(AdScreensTest, ThePopupCountsThreeTwoOneEveryFrequencyAndAMatchEndStopsIt)
{
    Engine::SceneObject& object = world.CreateObject("Popup");
    object.SetActive(false);
    Engine::SceneObject& content = Child("Content", object);
    auto& counter = Child("Counter", content).AddComponent<Engine::Text>();
    auto& popup = object.AddComponent<UI::UIAdvertisementPopup>();
    popup.m_Content = &content;
    popup.m_Counter = &counter;
    popup.m_ShowFrequency = 4;
    object.SetActive(true);
    EXPECT_FALSE(popup.IsShowing());

    // Steps the world and writes down each change of the display: "-" while hidden, otherwise the
    // counter's text. Frames that show the same thing add nothing, so three seconds of counting
    // read "321".
    const auto shownOver = [&](double seconds) {
        std::string seen;
        const double until = world.GetTime().time + seconds;
        // The small margin keeps rounding in the summed frame times from adding one step too many.
        while (world.GetTime().time + 1e-9 < until) {
            world.Step(UiTest::Frame);
            const std::string now = popup.IsShowing() ? counter.GetText() : "-";
            // The emptiness test must come first, as back() is invalid on an empty string.
            if (seen.empty() || seen.back() != now.back()) seen += now;
        }
        return seen;
    };
    EventHandler::Execute(Events::OnMatchStarted);
    // Over 11.5 seconds: 4 hidden, 3 counting down, 4 hidden, then half a second of the next "3".
    EXPECT_EQ(shownOver(4.0 + 3.0 + 4.0 + 0.5), "-321-3");   // every 4 + 3 seconds

    EventHandler::Execute(Events::OnMatchEnded);   // during a count
    EXPECT_FALSE(popup.IsShowing());
    EXPECT_FALSE(popup.IsScheduled());
    // Twenty seconds span more than two full cycles of 7, so a schedule that survived the match
    // end would show up.
    EXPECT_EQ(shownOver(20.0), "-");

    EventHandler::Execute(Events::OnMatchStarted);
    EXPECT_EQ(shownOver(2.0), "-");
    EventHandler::Execute(Events::OnMatchEnded);   // before the first showing: cancelled
    EXPECT_FALSE(popup.IsScheduled());
    EXPECT_EQ(shownOver(20.0), "-");
}

class HouseAdTest : public AdScreensTest {
protected:
    HouseAdTest()
    {
        Engine::SceneObject& object = world.CreateObject("House Ad");
        object.SetActive(false);
        panel = &Child("Panel", object);
        close = &Child("Close", *panel).AddComponent<Engine::Button>();
        window = &object.AddComponent<Services::HouseAdWindow>();
        window->m_Panel = panel;
        window->m_CloseButton = close;
        window->m_CloseDelay = 2.0f;
        object.SetActive(true);
    }
    // Clears the command line so that the batch mode set by one test does not reach the next.
    ~HouseAdTest() override { Engine::Device::SetCommandLine({}); }

    Engine::SceneObject* panel = nullptr;
    Engine::Button* close = nullptr;
    Services::HouseAdWindow* window = nullptr;
    int closed = 0;
};

TEST_F(HouseAdTest, TheCloseButtonComesAfterItsDelayAndClosingReportsOnce)
{
    // Being activated is enough to make the window the mediation's surface; nothing has been
    // presented yet.
    EXPECT_EQ(Engine::Ads::AdMediation::Local().Surface(), window);
    EXPECT_FALSE(panel->IsActiveSelf());
    window->Present({}, [this] { ++closed; });
    EXPECT_TRUE(panel->IsActiveSelf());
    EXPECT_FALSE(window->IsCloseButtonShown());
    close->Click();   // not there yet
    // 1.875 and then 2.125 seconds bracket the delay of 2.
    Advance(1.875);
    EXPECT_FALSE(window->IsCloseButtonShown());
    Advance(0.25);
    EXPECT_TRUE(window->IsCloseButtonShown());
    EXPECT_EQ(closed, 0);   // a window shows until its viewer closes it
    Advance(10.0);
    EXPECT_TRUE(window->IsPresenting());
    close->Click();
    // This click arrives after the window has closed and must not report a second time.
    close->Click();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->IsActiveSelf());
}

TEST_F(HouseAdTest, InBatchModeTheWindowClosesItselfWhenItCouldBeClosed)
{
    // Set before Present(), so the mode is already in force when the window opens.
    Engine::Device::SetCommandLine({"-batchmode"});
    window->Present({}, [this] { ++closed; });
    Advance(1.875);
    EXPECT_EQ(closed, 0);
    Advance(0.25);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window->IsPresenting());
}

class ShareHeartTest : public AdScreensTest {
protected:
    ShareHeartTest()
    {
        // Takes the place of the platform's share sheet: it records each request as subject, text
        // and title joined by bars, and reports success.
        Engine::Share::SetHandler([this](const Engine::Share::Request& r) {
            shared.push_back(r.subject + "|" + r.text + "|" + r.chooserTitle);
            world.NotifyFocus(false);   // the share sheet takes the focus while it is open
            return true;
        });
        Engine::SceneObject& object = world.CreateObject("Share Heart");
        object.SetActive(false);
        heart = &Child("Heart", object).AddComponent<Engine::Button>();
        share = &Child("Share", object).AddComponent<Engine::Button>();
        panel = &object.AddComponent<UI::ShareHeart>();
        panel->heartButton = heart;
        panel->shareButton = share;
        panel->heart_Count = &Child("Hearts", object).AddComponent<Engine::Text>();
        panel->share_Count = &Child("Shares", object).AddComponent<Engine::Text>();
        panel->share_msg = "Play with me: ";
        object.SetActive(true);
        world.Step(UiTest::Frame);
    }
    ~ShareHeartTest() override
    {
        // The handler captures this fixture, so it has to be removed before the fixture is gone.
        Engine::Share::SetHandler(nullptr);
        // A test can end with a share still open and the focus away, so the focus is given back
        // here.
        Engine::Device::SetFocus(true);
    }

    Engine::Button* heart = nullptr;
    Engine::Button* share = nullptr;
    UI::ShareHeart* panel = nullptr;
    std::vector<std::string> shared;
};

TEST_F(ShareHeartTest, ASecondShareWaitsUntilTheFocusReturnsAndTheCountersAreInTheirRanges)
{
    EXPECT_GE(panel->HeartCount(), 1000);
    EXPECT_LE(panel->HeartCount(), 1999);
    EXPECT_GE(panel->ShareCount(), 500);
    EXPECT_LE(panel->ShareCount(), 999);
    EXPECT_EQ(panel->heart_Count.Get()->GetText(), std::to_string(panel->HeartCount()));

    const std::string link = UI::ShareHeart::StoreLink();
    EXPECT_EQ(link, "https://play.google.com/store/apps/details?id=" + std::string(Engine::Device::ApplicationId()));
    share->Click();
    ASSERT_EQ(shared, (std::vector<std::string>{"Invite|Play with me: " + link + "|Share your high score"}));
    EXPECT_TRUE(panel->IsProcessing());
    share->Click();   // the sheet is still open
    // Shows that time alone does not end the wait; the focus has to return, as it does below.
    Advance(1.0);
    EXPECT_EQ(shared.size(), 1u);

    world.NotifyFocus(true);
    world.Step(UiTest::Frame);
    EXPECT_FALSE(panel->IsProcessing());
    share->Click();
    EXPECT_EQ(shared.size(), 2u);
}

} // namespace
