/*
 * Looks up an outcome's record in the main game data and copies its colour and one of its two
 * texts to whichever widgets were passed.
 */
#include "src/ui/ResultPresentation.h"

#include "src/game/GameData.h"

#include "engine/platform/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace UI {

void ShowResult(Game::GameFinish result, ResultText which, Engine::Text* text, Engine::Image* colorImage)
{
    const Game::GameData* data = Game::GameData::Main();
    const Game::ResultData* record = data ? data->GetResultData(result) : nullptr;
    // Returning before either widget is touched keeps the old colour and the old text together.
    if (!record) {
        Engine::Log::Warning("No result record for outcome {}", static_cast<int>(result));
        return;
    }
    if (colorImage) {
        colorImage->SetColor(record->Color());
    }
    if (text) {
        text->SetText(which == ResultText::Round ? record->RoundFinishText() : record->GameFinishText());
    }
}

} // namespace UI
