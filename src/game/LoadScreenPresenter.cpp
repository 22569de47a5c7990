/*
 * Keeps the current presenter in one file-local pointer; a later Register replaces an earlier one.
 */
#include "src/game/LoadScreenPresenter.h"

namespace Game {

namespace {
ILoadScreenPresenter* g_presenter = nullptr;
}

ILoadScreenPresenter* ILoadScreenPresenter::Current() { return g_presenter; }
void ILoadScreenPresenter::Register(ILoadScreenPresenter* presenter) { g_presenter = presenter; }
void ILoadScreenPresenter::Unregister(ILoadScreenPresenter* presenter)
{
    // A presenter that was already replaced must not remove its successor.
    if (g_presenter == presenter) {
        g_presenter = nullptr;
    }
}

} // namespace Game
