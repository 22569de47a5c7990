#pragma once
// UIInputElement: an input element of the match HUD (a touch button, the auto-shooting switch's
// row) that needs the local player's character and nothing else: it is handed each new local
// character as it spawns, like every character monitor.
//
//   {"type": "UIInputElement"}
#include "src/hud/CharacterMonitor.h"

namespace UI {

class UIInputElement : public Hud::CharacterMonitor {};

} // namespace UI
