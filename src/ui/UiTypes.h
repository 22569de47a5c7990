#pragma once
// Registration of the screens' authored types (UI manager, windows, load screen, match HUD and
// the selection screens), for the app and the tests, after the engine's, core's and game's:
//
//   UI::RegisterUiTypes(Engine::TypeRegistry::Get());
//
// Type names in documents are the class names ("UIRoundTimer", "UIWeaponSelect", ...); the C++
// classes live in namespace UI.
namespace Engine {
class TypeRegistry;
}

namespace UI {

void RegisterUiTypes(Engine::TypeRegistry& registry);

} // namespace UI
