/*
 * Gives screens their sprites by path, centres elements and clones list rows. LoadSprite sends
 * paths without a file extension to the asset store and keeps its own cache for picture files.
 * CloneTemplate makes the row for the header's CloneInto, which calls DestroyWrongClone when the
 * clone lacks the wanted component.
 */
#include "src/ui/UiHelpers.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

#include <map>
#include <memory>
#include <string>

namespace UI {

namespace {

// A dot counts only after the last slash: Textures/Coin.png has them at 13 and 8 and names a file,
// while Maps.v2/Coin has them at 4 and 7 and does not.
bool NamesPictureFile(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

} // namespace

const Engine::Sprite* LoadSprite(std::string_view path)
{
    if (path.empty()) {
        return nullptr;
    }
    if (!NamesPictureFile(path)) {
        return Engine::AssetStore::Main().Load<Engine::Sprite>(path);
    }
    // Pictures named by file get one whole-image sprite each, for the life of the program (like
    // the textures under them). A missing file is remembered as null: logged once.
    static std::map<std::string, std::unique_ptr<Engine::Sprite>, std::less<>> fileSprites;
    if (auto it = fileSprites.find(path); it != fileSprites.end()) {
        return it->second.get();
    }
    std::unique_ptr<Engine::Sprite> sprite;
    if (const Engine::Texture* texture = Engine::Texture::Load(path)) {
        sprite = std::make_unique<Engine::Sprite>(texture, Engine::Vec4(0.0f));
    }
    // The key is copied because path is only a view. The map erases nothing, so the returned
    // pointer stays valid.
    return fileSprites.emplace(std::string(path), std::move(sprite)).first->second.get();
}

void CenterInParent(const Engine::Component& component)
{
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(&component.GetTransform())) {
        rect->SetAnchoredPosition(Engine::Vec2(0.0f));
    }
}

Engine::SceneObject* CloneTemplate(const Engine::TemplateRef& rowTemplate, Engine::Transform* parent, std::string_view owner)
{
    const Engine::SceneObject* original = rowTemplate.Get();
    if (!original) {
        Engine::Log::Error("{}: no item template", owner);
        return nullptr;
    }
    if (!parent) {
        Engine::Log::Error("{}: no content to put items into", owner);
        return nullptr;
    }
    return &Engine::World::Current().Instantiate(*original, parent);
}

namespace Detail {

void DestroyWrongClone(Engine::SceneObject& clone, std::string_view owner)
{
    // Logged first, because the name is read from the clone that is about to go.
    Engine::Log::Error("{}: the item template '{}' lacks the item component", owner, clone.GetName());
    Engine::World::Current().DestroyImmediate(clone);
}

} // namespace Detail

} // namespace UI
