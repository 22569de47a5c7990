#pragma once
// The game manager covers map loading with the UI's load screen through this seam (the game
// flow does not include the screens; the UI manager registers itself while it exists). No
// presenter registered: nothing is shown.
namespace Game {

class ILoadScreenPresenter {
public:
    virtual ~ILoadScreenPresenter() = default;
    // Shows the load screen with its progress back at 0, or hides it.
    virtual void ShowLoadScreen(bool show) = 0;

    static ILoadScreenPresenter* Current();
    static void Register(ILoadScreenPresenter* presenter);
    static void Unregister(ILoadScreenPresenter* presenter);
};

} // namespace Game
