#pragma once
// ResultPresentation: shows an outcome as the game data's result record says (its colour on an
// optional image, its round or game text on a label). Used by the round banner and the
// end-of-game window.
//
//   UI::ShowResult(round->Result, UI::ResultText::Round, m_ResultText.Get(), m_ColorImage.Get());
//
// An outcome without a record (or no game data) leaves the display as it was, with a warning.
#include "src/game/GameFinish.h"

namespace Engine {
class Image;
class Text;
}

namespace UI {

enum class ResultText { Round, Game };

void ShowResult(Game::GameFinish result, ResultText which, Engine::Text* text, Engine::Image* colorImage);

} // namespace UI
