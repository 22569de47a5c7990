#pragma once
// IReloadable: a held item the Reload ability can reload (a firearm).
//
//   if (item.CanReloadItem() && item.TryReload(false)) ...   // an animated reload started
//   item.OnItemReloadComplete(true);                         // ended: the rounds go in
namespace Engine {
class SceneObject;
}

namespace Controller::Items {

class IReloadable {
public:
    // The implementing component's scene object.
    virtual Engine::SceneObject* SceneObject() = 0;
    // False while reloading, with no reserve, or (full reloads) with a full clip; immediate
    // reloads at once, otherwise an animated reload starts.
    virtual bool TryReload(bool immediate) = 0;
    virtual bool CanReloadItem() const = 0;
    virtual void Reload() = 0;
    virtual void OnItemReloadComplete(bool success) = 0;
    // Seconds one animated reload takes when no animation event ends it.
    virtual float ReloadDuration() const = 0;

protected:
    ~IReloadable() = default;
};

} // namespace Controller::Items
