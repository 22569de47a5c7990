#include "engine/ui/UiObjects.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/DocumentReader.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

#include <mutex>

namespace Engine {

namespace {
// Objects receive their transform type only while they are built, so code-made UI elements
// are copies of one prototype built through the document reader. It lives for the process.
const SceneObject& Prototype()
{
    static const SceneObject* prototype = [] {
        if (!TypeRegistry::Get().Of<RectTransform>()) {
            RegisterRenderAndUiTypes(TypeRegistry::Get());
        }
        static AssetStore none("");
        DocumentReader reader(none, "<ui prototype>");
        const nlohmann::json doc = {{"type", "Template"},
                                    {"root", {{"name", "UI"}, {"transform", {{"type", "RectTransform"}}}}}};
        return reader.ReadTemplate(doc).release();
    }();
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
