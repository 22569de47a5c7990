#pragma once
// DocumentReader: turns one parsed JSON document into objects, checking it as it goes.
//
// A document is a data asset ({"type": "GameData", ...fields}), a template
// ({"type": "Template", "root": {object}}) or a scene ({"type": "Scene", "objects": [...]}).
// An object is
//   {"id": "spine", "name": "Spine", "layer": 0, "active": true,
//    "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//    "transform": {"type": "RectTransform", ...fields},          // optional Transform subtype
//    "template": "Props/Crate",                                  // optional: start from a template
//    "components": [{"type": "BoxCollider", "enabled": true, ...fields}],
//    "children": [{object}, ...]}
// Every problem (unknown type, unknown field, wrong value type, dangling reference) becomes one
// error line "<file>#<json pointer>: <message>"; a document with any error yields nothing.
// Objects and values nested more than 256 levels deep are refused (the reader recurses).
#include "engine/data/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class AssetStore;

class DocumentReader final : public ReadContext {
public:
    DocumentReader(AssetStore& store, std::string file);

    std::unique_ptr<DataAsset> ReadAsset(const nlohmann::json& doc, const TypeInfo* expected);
    std::unique_ptr<SceneObject> ReadTemplate(const nlohmann::json& doc);
    bool ReadScene(const nlohmann::json& doc, std::vector<std::unique_ptr<SceneObject>>& roots);

    const std::vector<std::string>& GetErrors() const { return m_errors; }
    bool HasErrors() const { return !m_errors.empty(); }

    // ReadContext
    void Error(std::string_view message) override;
    void PushKey(std::string_view key) override;
    void PushIndex(std::size_t index) override;
    void Pop() override;
    void AddReference(Handle* slot, const std::string& id, const std::string& componentType, Resolver resolver,
                      std::string_view expectedName) override;
    const DataAsset* LoadAsset(std::string_view path, std::type_index expected) override;
    const Template* LoadTemplate(std::string_view path) override;
    std::unique_ptr<Reflected> ReadPolymorphic(const nlohmann::json& value, std::type_index base) override;
    bool ReadFields(Reflected& object, std::type_index type, const nlohmann::json& value) override;
    const EnumInfo* FindEnum(std::type_index type) override;
    std::string PathProblem(std::string_view path, PathKind kind) override;

    static std::string EscapePointerToken(std::string_view token);

private:
    struct PendingReference {
        Handle* slot;
        std::string id;
        std::string componentType;
        Resolver resolver;
        std::string expectedName;
        std::string pointer;
    };

    std::unique_ptr<SceneObject> ReadObject(const nlohmann::json& value);
    std::unique_ptr<Component> ReadComponent(const nlohmann::json& value, HookMask& hooks);
    bool ReadFieldsOf(Reflected& object, const TypeInfo& type, const nlohmann::json& value, bool skipTypeKey,
                      bool allowEnabled = false);
    bool ExpectDocumentType(const nlohmann::json& doc, std::string_view type);
    void ResolveReferences();
    bool TooDeep();   // reports and returns true past the nesting limit
    std::string Pointer() const;

    AssetStore& m_store;
    std::string m_file;
    // Raw keys and indices: escaped and cut to size only when a message names the pointer.
    struct PointerToken {
        std::string key;
        std::size_t index = 0;
        bool isIndex = false;
    };
    std::vector<PointerToken> m_pointer;
    std::vector<std::string> m_errors;
    std::unordered_map<std::string, SceneObject*> m_ids;
    std::vector<PendingReference> m_references;
};

} // namespace Engine
