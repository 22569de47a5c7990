#pragma once
// What every run of the game sets up before the first scene: the types of every module, the
// reset hooks of the game's libraries. Shared by the game and by --validate.
namespace App {

// Registers the engine's, the core library's, the game's and the screens' types. Idempotent.
void RegisterAllTypes();

// The start-up reset hooks (event bus, scheduler, pool, singletons, game flow), run before any
// scene loads.
void ResetDomains();

} // namespace App
