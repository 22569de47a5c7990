// UI described in documents, and SDL events reaching widgets.
#include "UiTestSupport.h"

#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/setup/EngineTypes.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace Engine;

namespace {

// Pushes real SDL events onto SDL's queue, drains it through the UI system and checks what reaches
// a button, then builds a screen from JSON documents and checks its layout, references and sprite.
// SetUp lays out one button whose listener counts into `clicks`. The push helpers only queue an
// event; nothing reaches the UI until Pump polls the queue, so a test pushes first, pumps next and
// compares the running click total last. Mouse positions are window pixels and finger positions
// are shares of the window, both from the top-left, while the canvas counts from the bottom-left.
class UiEvents : public UiTest::CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Drops whatever is already queued, because Pump's return value is compared with the exact
        // number of events a test pushed.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Covers 120..280 x 70..130 on the canvas, which is y 470..530 in window coordinates.
        RectTransform& rt = Box("Start", {200, 100}, {160, 60});
        rt.GetSceneObject().AddComponent<Image>();
        button = &rt.GetSceneObject().AddComponent<Button>();
        button->OnClick().Add([this] { ++clicks; });
    }
    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        CanvasFixture::TearDown();
    }

    // The pressed or released state follows from `type`, so the two cannot disagree. `which` names
    // the source device; passing SDL_TOUCH_MOUSEID marks the event as SDL's mouse copy of a touch.
    static void PushMouseButton(Uint32 type, int x, int y, Uint32 which = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // `x` and `y` run from 0 to 1 across the window, not in pixels as for the mouse.
    static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    // What the application's loop does with events.
    int Pump()
    {
        // Counts the events the UI accepted, not those polled. The loop empties the queue, so
        // consecutive calls in one test count separately.
        int taken = 0;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            taken += ui.HandleEvent(e) ? 1 : 0;
        }
        return taken;
    }

    Button* button = nullptr;
    int clicks = 0;
};

} // namespace

TEST_F(UiEvents, MouseClickThroughSdlInvokesTheButton)
{
    // Window coordinates run from the top-left: the button's centre (200, 100) is at y 500.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 200, 500);
    // The release is 10 right and 5 below the press, canvas point (210, 95), which is still over
    // the button and so still a click.
    PushMouseButton(SDL_MOUSEBUTTONUP, 210, 505);
    EXPECT_EQ(Pump(), 2) << "both events belong to the UI";
    EXPECT_EQ(clicks, 1);

    // Beside the button: the event is left for the game's input.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 600, 300);
    PushMouseButton(SDL_MOUSEBUTTONUP, 600, 300);
    EXPECT_EQ(Pump(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEvents, TouchesClickAndSdlMouseCopiesAreIgnored)
{
    // The button's centre as shares: 200 / 1280 across, and 1 - 100 / 600 = 0.833 down, which is
    // window y 500 and canvas y 100.
    PushFinger(SDL_FINGERDOWN, 7, 200.0f / 1280.0f, 1.0f - 100.0f / 600.0f);
    // SDL also reports the touch as a mouse press; the UI must not count it twice.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 200, 500, SDL_TOUCH_MOUSEID);
    PushFinger(SDL_FINGERUP, 7, 200.0f / 1280.0f, 1.0f - 100.0f / 600.0f);
    PushMouseButton(SDL_MOUSEBUTTONUP, 200, 500, SDL_TOUCH_MOUSEID);
    Pump();
    EXPECT_EQ(clicks, 1);

    // Two fingers at once: one on the button, one elsewhere; only the first is the UI's.
    PushFinger(SDL_FINGERDOWN, 1, 0.8f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 2, 200.0f / 1280.0f, 1.0f - 100.0f / 600.0f);
    PushFinger(SDL_FINGERUP, 1, 0.8f, 0.5f);
    PushFinger(SDL_FINGERUP, 2, 200.0f / 1280.0f, 1.0f - 100.0f / 600.0f);
    // Two of the four events are taken, the press and release of finger 2. Finger 1 lifts while
    // finger 2 is still down, and that must not end the press on the button.
    EXPECT_EQ(Pump(), 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiEvents, ScreensComeFromDocumentsWithTheirReferences)
{
    // The documents below name their types as strings such as "Sprite" and "ScrollRect", so the
    // types are registered before anything is loaded.
    RegisterEngineTypes(TypeRegistry::Get());
    // The process id keeps test processes that run at the same time out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() / ("fivefold-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "UI");
    std::filesystem::create_directories(dir / "Icons");
    std::vector<std::uint8_t> pixels(64 * 32 * 4, 200);
    ASSERT_TRUE(WritePng((dir / "Atlas.png").string(), 64, 32, pixels.data()));
    std::ofstream(dir / "Icons" / "Coin.json") << R"({"type": "Sprite", "m_Texture": "Atlas.png", "m_Rect": [32, 0, 32, 32]})";
    // Pictures are found under the main asset root, like the game's own.
    const std::string previousRoot = AssetStore::Main().GetRoot();
    AssetStore::SetMainRoot(dir.string());
    // Both references point forward: "content" is used before the child that carries that id, and
    // "maps" is the root's own id, given last. Loading therefore cannot depend on the order in
    // which ids appear.
    std::ofstream(dir / "UI" / "Maps.json") << R"({"type": "Template", "root": {
        "name": "Maps", "transform": {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1],
                                       "m_SizeDelta": [-40, -40]},
        "components": [{"type": "Image", "m_Sprite": {"asset": "Icons/Coin"}}, {"type": "RectMask"},
                       {"type": "ToggleGroup"},
                       {"type": "ScrollRect", "m_Horizontal": false,
                        "m_Content": {"ref": "content", "component": "RectTransform"}}],
        "children": [{"id": "content", "name": "Content",
                      "transform": {"type": "RectTransform", "m_AnchorMin": [0, 1], "m_AnchorMax": [1, 1],
                                    "m_Pivot": [0.5, 1], "m_SizeDelta": [0, 900]},
                      "children": [{"name": "First", "transform": {"type": "RectTransform"},
                                    "components": [{"type": "Image"},
                                                   {"type": "Toggle", "m_IsOn": true,
                                                    "m_Group": {"ref": "maps", "component": "ToggleGroup"}}]}]}],
        "id": "maps"}})";

    AssetStore store(dir.string());
    const Template* maps = store.LoadTemplate("UI/Maps");
    ASSERT_NE(maps, nullptr);
    SceneObject& screen = world.Instantiate(maps->GetRoot(), root);
    auto* rt = dynamic_cast<RectTransform*>(&screen.GetTransform());
    ASSERT_NE(rt, nullptr);
    Frame();
    const Rect r = UiTest::ScreenRect(*rt);
    // The anchors stretch the screen over the 1280-wide canvas and the size delta takes 40 off:
    // width 1240, with 20 left free on each side.
    EXPECT_NEAR(r.x, 20.0f, 0.01f);
    EXPECT_NEAR(r.width, 1240.0f, 0.01f);

    // References inside the copy point at the copy.
    auto* scroll = screen.GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->m_Content.Get(), nullptr);
    EXPECT_EQ(&scroll->m_Content->GetSceneObject(), &screen.GetTransform().GetChild(0)->GetSceneObject());
    auto* toggle = screen.GetTransform().Find("Content/First")->GetSceneObject().GetComponent<Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetGroup(), screen.GetComponent<ToggleGroup>());
    EXPECT_EQ(screen.GetComponent<ToggleGroup>()->GetFirstActiveToggle(), toggle);

    const Sprite* coin = screen.GetComponent<Image>()->GetSprite();
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(coin->GetTexture(), nullptr);
    Vec2 uvMin, uvMax;
    coin->GetUvRect(uvMin, uvMax);
    // The sprite is the right half of the 64 x 32 atlas: u runs from 32 / 64 = 0.5 to 1, and v
    // covers the full height.
    EXPECT_EQ(uvMin, Vec2(0.5f, 0.0f));
    EXPECT_EQ(uvMax, Vec2(1.0f, 1.0f));
    EXPECT_EQ(coin->GetPixelSize(), Vec2(32, 32));
    // The main root outlives this test, so it is put back before the folder it points to is
    // deleted.
    AssetStore::SetMainRoot(previousRoot);
    std::filesystem::remove_all(dir);
}
