#include "engine/ui/UiObjects.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/DocumentReader.h"
#include "engine/ui/RectTransform.h"
#include "engine/platform/Log.h"

#include <cstdlib>

namespace Engine {

namespace {
// Objects receive their transform type only while they are built, so code-made UI elements
// are copies of one prototype built through the document reader. It lives for the process.
const SceneObject& Prototype()
{
    static const SceneObject* prototype = [] {
        if (!TypeRegistry::Get().Of<RectTransform>() || !TypeRegistry::Get().Of<Transform>()) {
            RegisterEngineTypes(TypeRegistry::Get());
        }
        static AssetStore none("");
        DocumentReader reader(none, "<ui prototype>");
        const nlohmann::json doc = {{"type", "Template"},
                                    {"root", {{"name", "UI"}, {"transform", {{"type", "RectTransform"}}}}}};
        std::unique_ptr<SceneObject> built = reader.ReadTemplate(doc);
        for (const std::string& error : reader.GetErrors()) {
            Log::Error("{}", error);
        }
        return built ? built.release() : nullptr;
    }();
    if (!prototype) {
        // Only a broken type registry gets here; nothing sensible can be built without it.
        Log::Error("UI objects cannot be made: RectTransform is not registered");
        std::abort();
    }
    return *prototype;
}
} // namespace

namespace UiObjects {

RectTransform& Create(World& world, std::string name, Transform* parent)
{
    SceneObject& o = world.Instantiate(Prototype(), parent);
    o.SetName(std::move(name));
    return static_cast<RectTransform&>(o.GetTransform());
}

} // namespace UiObjects

} // namespace Engine
