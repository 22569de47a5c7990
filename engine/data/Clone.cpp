/*
 * Copies a tree of scene objects in two passes. Build walks the original from the top down, makes
 * the objects, transforms and components, and notes which copy belongs to which original handle.
 * CloneHierarchy then copies the registered fields pair by pair, handing the cloner itself to the
 * field codecs for remapping handles and copying nested objects. The passes cannot be merged,
 * since a field may refer to an object that is built later.
 */
#include "engine/data/Clone.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Quoted.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Log.h"

#include <typeinfo>
#include <unordered_map>

namespace Engine {

// The state of one CloneHierarchy call. pairs holds plain pointers into both trees, so neither may
// lose a component before the field pass is done.
struct HierarchyCloner final : CloneContext {
    struct Pair {
        Component* copy;
        const Component* original;
        const TypeInfo* type;
    };
    std::unordered_map<std::uint32_t, Object*> map;   // original slot index -> copy
    std::unordered_map<std::uint32_t, std::uint32_t> generations;
    std::vector<Pair> pairs;

    void Remember(const Object& original, Object& copy)
    {
        map[original.GetHandle().index] = &copy;
        generations[original.GetHandle().index] = original.GetHandle().generation;
    }

    // The generation must match as well as the index: with slot 7 noted at generation 2, a field
    // holding slot 7 at generation 1 is a stale handle and comes back unchanged. So does a handle
    // to something outside the copied tree.
    Handle Remap(Handle original) const override
    {
        auto it = map.find(original.index);
        if (it == map.end() || generations.at(original.index) != original.generation) {
            return original;
        }
        return it->second->GetHandle();
    }

    std::unique_ptr<Reflected> ClonePlain(const Reflected& original) override
    {
        const TypeInfo* type = TypeRegistry::Get().TypeOf(original);
        if (!type || type->IsAbstract()) {
            Log::Error("Cannot clone an object of unregistered type {}", typeid(original).name());
            return nullptr;
        }
        std::unique_ptr<Reflected> copy = type->Create();
        // Runs with the same context, so handles inside the nested object are remapped like those
        // of a component.
        CopyAllFields(*copy, original, *type);
        return copy;
    }

    void CopyFields(Reflected& destination, const Reflected& source, std::type_index cppType) override
    {
        if (const TypeInfo* type = TypeRegistry::Get().Find(cppType)) {
            CopyAllFields(destination, source, *type);
        }
    }

    void CopyAllFields(Reflected& destination, const Reflected& source, const TypeInfo& type)
    {
        type.ForEachField([&](const FieldInfo& f) { f.codec->Copy(destination, source, *this); });
    }

    std::unique_ptr<SceneObject> Build(const SceneObject& original)
    {
        auto copy = std::make_unique<SceneObject>(original.GetName());
        copy->SetLayer(original.GetLayer());
        copy->SetActive(original.IsActiveSelf());

        const Transform& srcT = original.GetTransform();
        // A new SceneObject already has a plain Transform, so only a derived one needs replacing
        // and a place in the field pass. dstT below must be taken after the replacement, or it
        // would refer to the transform that was replaced.
        if (typeid(srcT) != typeid(Transform)) {
            const TypeInfo* type = TypeRegistry::Get().TypeOf(srcT);
            if (type && !type->IsAbstract()) {
                std::unique_ptr<Reflected> made = type->Create();
                copy->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(made.release())));
                pairs.push_back({&copy->GetTransform(), &srcT, type});
            } else {
                Log::Error("Cannot clone the transform of {}: its type is not registered", Quoted(original.GetName()));
            }
        }
        Transform& dstT = copy->GetTransform();
        dstT.SetLocalPosition(srcT.GetLocalPosition());
        dstT.SetLocalRotation(srcT.GetLocalRotation());
        dstT.SetLocalScale(srcT.GetLocalScale());
        Remember(original, *copy);
        Remember(srcT, dstT);

        // Starts at 1 because the transform was dealt with above. A component skipped for its type
        // gets no map entry, so a copied field that refers to it keeps the original's handle.
        for (int i = 1; i < original.GetComponentCount(); ++i) {
            const Component& c = original.GetComponentAt(i);
            const TypeInfo* type = TypeRegistry::Get().TypeOf(c);
            if (!type || type->IsAbstract()) {
                Log::Error("Cannot clone component {} of {}: its type is not registered", typeid(c).name(),
                           Quoted(original.GetName()));
                continue;
            }
            std::unique_ptr<Reflected> made = type->Create();
            auto component = std::unique_ptr<Component>(static_cast<Component*>(made.release()));
            component->SetEnabled(c.IsEnabled());
            Component& added = copy->AddComponent(std::move(component), type->GetHooks());
            Remember(c, added);
            pairs.push_back({&added, &c, type});
        }
        for (Transform* child : srcT.GetChildren()) {
            std::unique_ptr<SceneObject> childCopy = Build(child->GetSceneObject());
            // The parent owns the child from here on, so the unique_ptr must let go of it or the
            // child would be destroyed at the end of this step.
            childCopy->GetTransform().SetParent(&dstT, false);
            childCopy.release();
        }
        return copy;
    }
};

std::unique_ptr<SceneObject> CloneHierarchy(const SceneObject& original)
{
    HierarchyCloner cloner;
    std::unique_ptr<SceneObject> copy = cloner.Build(original);
    // Fields last: every object of the copy exists, so references can be remapped.
    for (const HierarchyCloner::Pair& p : cloner.pairs) {
        cloner.CopyAllFields(*p.copy, *p.original, *p.type);
    }
    return copy;
}

} // namespace Engine
