/*
 * Builds assets, scene objects and components from parsed JSON, with the type registry supplying
 * the types to create and the codecs that read their fields. m_pointer follows the reading
 * position and gives errors their place. Errors are collected rather than ending the read at the
 * first one, and a document with errors yields no result. References between objects are queued
 * while reading and filled in by ResolveReferences once the ids of the whole document are known.
 * Ids, references and errors add up in the reader, so each document gets its own.
 */
#include "engine/data/DocumentReader.h"

#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Clone.h"
#include "engine/data/Quoted.h"

#include <fmt/format.h>

namespace Engine {

using nlohmann::json;

namespace {
const char* JsonTypeName(const json& v)
{
    return v.type_name();
}

// Objects nest children and fields nest values; the reader recurses for both. Authored data goes
// a few levels deep, so a document far past this is refused before it can exhaust the stack.
constexpr std::size_t MaxDepth = 256;
} // namespace

// Depth is counted in pointer tokens, not objects. A template's root stands at 1 token and each
// child level adds two, "children" and the index: the 127th level has 1 + 2 * 127 = 255 and
// passes, the 128th has 257 and is refused.
bool DocumentReader::TooDeep()
{
    if (m_pointer.size() <= MaxDepth) {
        return false;
    }
    Error(fmt::format("nested more than {} levels deep", MaxDepth));
    return true;
}

DocumentReader::DocumentReader(AssetStore& store, std::string file) : m_store(store), m_file(std::move(file)) {}

// Escapes in one pass, as JSON Pointer asks: "a/b~c" becomes "a~1b~0c". Replacing the slashes
// first and the tildes afterwards would escape the new "~1" again.
std::string DocumentReader::EscapePointerToken(std::string_view token)
{
    std::string out;
    for (char c : token) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// The tokens "objects", 2 and "name" give "/objects/2/name"; with no tokens the result is empty,
// which stands for the whole document.
std::string DocumentReader::Pointer() const
{
    std::string p;
    for (const PointerToken& token : m_pointer) {
        p += '/';
        p += token.isIndex ? std::to_string(token.index) : Abbreviated(EscapePointerToken(token.key));
    }
    return p;
}

// Takes its place from m_pointer, so a caller must push the key or index at fault before calling
// and pop it afterwards.
void DocumentReader::Error(std::string_view message)
{
    m_errors.push_back(fmt::format("{}#{}: {}", m_file, Pointer(), message));
}

// Each push needs its Pop on every way out, early returns included. A token left behind would put
// later errors in the wrong place and count towards TooDeep.
void DocumentReader::PushKey(std::string_view key) { m_pointer.push_back({std::string(key), 0, false}); }
void DocumentReader::PushIndex(std::size_t index) { m_pointer.push_back({{}, index, true}); }
void DocumentReader::Pop() { m_pointer.pop_back(); }

// The target may not have been read yet, so the reference waits for ResolveReferences. The pointer
// is stored as text now because m_pointer will have moved on by then, and slot must stay at its
// address until the reference is resolved.
void DocumentReader::AddReference(Handle* slot, const std::string& id, const std::string& componentType, Resolver resolver,
                                  std::string_view expectedName)
{
    m_references.push_back({slot, id, componentType, resolver, std::string(expectedName), Pointer()});
}

// The error lands on the field that holds the reference, while errors inside the referenced
// document are reported under its own file. If the expected type is not registered, expectedType
// is null and LoadAssetFor skips the type check.
const DataAsset* DocumentReader::LoadAsset(std::string_view path, std::type_index expected)
{
    const TypeInfo* expectedType = TypeRegistry::Get().Find(expected);
    std::string problem;
    const DataAsset* asset = m_store.LoadAssetFor(path, expectedType, problem);
    if (!asset) {
        Error(problem);
    }
    return asset;
}

const Template* DocumentReader::LoadTemplate(std::string_view path)
{
    std::string problem;
    const Template* t = m_store.LoadTemplateFor(path, problem);
    if (!t) {
        Error(problem);
    }
    return t;
}

const EnumInfo* DocumentReader::FindEnum(std::type_index type) { return TypeRegistry::Get().FindEnum(type); }

std::string DocumentReader::PathProblem(std::string_view path, PathKind kind) { return m_store.PathProblem(path, kind); }

// Reads the fields present, then looks for required ones that are missing, and returns false if
// either pass found a fault. The two flags let through keys that are not fields, "type" and
// "enabled", which the caller deals with itself; without them such a key is reported as unknown
// unless the type has a field of that name.
bool DocumentReader::ReadFieldsOf(Reflected& object, const TypeInfo& type, const json& value, bool skipTypeKey,
                                  bool allowEnabled)
{
    if (!value.is_object()) {
        Error(fmt::format("expected an object of type {}, found {}", type.GetName(), JsonTypeName(value)));
        return false;
    }
    if (TooDeep()) {
        return false;
    }
    bool ok = true;
    for (const auto& [key, fieldValue] : value.items()) {
        if ((skipTypeKey && key == "type") || (allowEnabled && key == "enabled")) {
            continue;
        }
        PushKey(key);
        if (const FieldInfo* field = type.FindField(key)) {
            // Read stands before ok, so that && does not skip the remaining fields once one has
            // failed.
            ok = field->codec->Read(object, fieldValue, *this) && ok;
        } else {
            Error(fmt::format("unknown field {} of {}", Quoted(key), type.GetName()));
            ok = false;
        }
        Pop();
    }
    type.ForEachField([&](const FieldInfo& field) {
        if (field.required && !value.contains(field.name)) {
            // Pushed although the document lacks the key, so that the error points to where it
            // belongs.
            PushKey(field.name);
            Error(fmt::format("{} needs this field", type.GetName()));
            Pop();
            ok = false;
        }
    });
    return ok;
}

bool DocumentReader::ReadFields(Reflected& object, std::type_index type, const json& value)
{
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info) {
        Error("internal: the field's type is not registered");
        return false;
    }
    return ReadFieldsOf(object, *info, value, false);
}

// The document chooses the type and base limits the choice; if base is not registered, any
// concrete plain type is accepted. On a field error the half-read object is freed, along with
// reference slots already queued from it, which is why ResolveReferences writes nothing after an
// error.
std::unique_ptr<Reflected> DocumentReader::ReadPolymorphic(const json& value, std::type_index base)
{
    const TypeInfo* baseType = TypeRegistry::Get().Find(base);
    if (!value.is_object() || !value.contains("type") || !value["type"].is_string()) {
        Error(fmt::format("expected an object with a \"type\"{}", baseType ? " deriving from " + baseType->GetName() : ""));
        return nullptr;
    }
    const std::string typeName = value["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type || type->GetKind() != TypeKind::Plain) {
        PushKey("type");
        Error(fmt::format("unknown type {}", Quoted(typeName)));
        Pop();
        return nullptr;
    }
    if (baseType && !type->IsA(*baseType)) {
        PushKey("type");
        Error(fmt::format("{} is not a kind of {}", Quoted(typeName), baseType->GetName()));
        Pop();
        return nullptr;
    }
    if (type->IsAbstract()) {
        PushKey("type");
        Error(fmt::format("{} is abstract", Quoted(typeName)));
        Pop();
        return nullptr;
    }
    std::unique_ptr<Reflected> made = type->Create();
    if (!ReadFieldsOf(*made, *type, value, true)) {
        return nullptr;
    }
    return made;
}

bool DocumentReader::ExpectDocumentType(const json& doc, std::string_view type)
{
    // The order of the tests matters: operator[] on a const json requires the key to exist, and
    // get throws if the value is not a string.
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string() || doc["type"].get<std::string>() != type) {
        Error(fmt::format("expected a document of type \"{}\"", type));
        return false;
    }
    return true;
}

// The store passes null for expected and compares types itself, so that one cached asset can serve
// references with different expectations. The result of ReadFieldsOf is not needed, since its
// faults are in the error list that HasErrors looks at.
std::unique_ptr<DataAsset> DocumentReader::ReadAsset(const json& doc, const TypeInfo* expected)
{
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) {
        Error("expected an object with a \"type\"");
        return nullptr;
    }
    const std::string typeName = doc["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    PushKey("type");
    if (!type || type->GetKind() != TypeKind::Asset) {
        Error(fmt::format("unknown data asset type {}", Quoted(typeName)));
        Pop();
        return nullptr;
    }
    if (expected && !type->IsA(*expected)) {
        Error(fmt::format("{} is not a kind of {}", Quoted(typeName), expected->GetName()));
        Pop();
        return nullptr;
    }
    if (type->IsAbstract()) {
        Error(fmt::format("{} is abstract", Quoted(typeName)));
        Pop();
        return nullptr;
    }
    Pop();
    std::unique_ptr<Reflected> made = type->Create();
    ReadFieldsOf(*made, *type, doc, true);
    // An asset document has no objects with ids, so a queued reference could not be resolved.
    if (!m_references.empty()) {
        Error("data assets cannot hold in-document references");
    }
    if (HasErrors()) {
        return nullptr;
    }
    return std::unique_ptr<DataAsset>(static_cast<DataAsset*>(made.release()));
}

// hooks is written only when a component is returned, and the caller passes it on to AddComponent.
// "enabled" is a setting of the component rather than a registered field, so it is read here and
// ReadFieldsOf is told to pass over it.
std::unique_ptr<Component> DocumentReader::ReadComponent(const json& value, HookMask& hooks)
{
    if (!value.is_object() || !value.contains("type") || !value["type"].is_string()) {
        Error("expected a component {\"type\": ...}");
        return nullptr;
    }
    const std::string typeName = value["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type || type->GetKind() != TypeKind::Component) {
        PushKey("type");
        Error(fmt::format("unknown component type {}", Quoted(typeName)));
        Pop();
        return nullptr;
    }
    const TypeInfo* transformType = TypeRegistry::Get().Of<Transform>();
    if (type->IsAbstract() || (transformType && type->IsA(*transformType))) {
        PushKey("type");
        Error(type->IsAbstract() ? fmt::format("{} is abstract", Quoted(typeName))
                                 : std::string("a transform is set with the object's \"transform\" key"));
        Pop();
        return nullptr;
    }
    std::unique_ptr<Reflected> made = type->Create();
    auto component = std::unique_ptr<Component>(static_cast<Component*>(made.release()));
    if (value.contains("enabled")) {
        PushKey("enabled");
        if (value["enabled"].is_boolean()) {
            component->SetEnabled(value["enabled"].get<bool>());
        } else {
            Error("expected true or false");
        }
        Pop();
    }
    if (!ReadFieldsOf(*component, *type, value, true, true)) {
        return nullptr;
    }
    hooks = type->GetHooks();
    return component;
}

// Returns null if the value is not an object, lies too deep or names a template that does not
// load. Other faults are recorded and an incomplete object is returned, so that its remaining keys
// are still checked; ReadTemplate and ReadScene discard it at the end.
std::unique_ptr<SceneObject> DocumentReader::ReadObject(const json& value)
{
    if (!value.is_object()) {
        Error(fmt::format("expected an object, found {}", JsonTypeName(value)));
        return nullptr;
    }
    if (TooDeep()) {
        return nullptr;
    }
    std::unique_ptr<SceneObject> object;
    if (value.contains("template")) {
        PushKey("template");
        if (!value["template"].is_string()) {
            Error("expected a template path");
        } else if (const Template* t = LoadTemplate(value["template"].get<std::string>())) {
            // The document gets a copy of its own, and the keys below change that copy, not the
            // cached template. Components and children listed here are added to those of the
            // template. Ids used inside the template belong to its own reader and cannot be
            // referred to from this document.
            object = CloneHierarchy(t->GetRoot());
        }
        Pop();
        // The object's other keys go unread, so a reference to an id declared in it is reported as
        // well.
        if (!object) {
            return nullptr;
        }
    } else {
        object = std::make_unique<SceneObject>();
    }

    // The transform type first: the pose keys below apply to it.
    if (value.contains("transform")) {
        PushKey("transform");
        const json& t = value["transform"];
        const TypeInfo* transformType = TypeRegistry::Get().Of<Transform>();
        const TypeInfo* type = t.is_object() && t.contains("type") && t["type"].is_string()
                                   ? TypeRegistry::Get().Find(t["type"].get<std::string>())
                                   : nullptr;
        if (!type || !transformType || !type->IsA(*transformType) || type->IsAbstract()) {
            Error("expected {\"type\": <a transform type>, ...fields}");
        } else {
            std::unique_ptr<Reflected> made = type->Create();
            auto transform = std::unique_ptr<Transform>(static_cast<Transform*>(made.release()));
            // A transform whose fields fail is dropped and the object keeps the one it had, so the
            // pose keys can still be checked.
            if (ReadFieldsOf(*transform, *type, t, true)) {
                object->ReplaceTransform(std::move(transform));
            }
        }
        Pop();
    }

    // nlohmann::json keeps keys sorted by name, not in file order, so "children" comes before
    // "components" and "position". No branch may count on another key having been read; what must
    // come first is done above the loop.
    for (const auto& [key, v] : value.items()) {
        PushKey(key);
        if (key == "template" || key == "transform") {
            // handled above
        } else if (key == "id") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                Error("expected a non-empty id string");
            } else if (!m_ids.emplace(v.get<std::string>(), object.get()).second) {
                Error(fmt::format("id {} is used twice in this document", Quoted(v.get<std::string>())));
            }
        } else if (key == "name") {
            if (v.is_string()) {
                object->SetName(v.get<std::string>());
            } else {
                Error("expected a string");
            }
        } else if (key == "layer") {
            // The unsigned test turns away -1 and 3.0 before the conversion; 31 is the last layer
            // accepted.
            if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 31) {
                object->SetLayer(static_cast<int>(v.get<std::uint64_t>()));
            } else {
                Error("expected a layer number 0..31");
            }
        } else if (key == "active") {
            if (v.is_boolean()) {
                object->SetActive(v.get<bool>());
            } else {
                Error("expected true or false");
            }
        } else if (key == "position" || key == "scale") {
            Vec3 p(0.0f);
            if (ValueCodec<Vec3>::Read(p, v, *this)) {
                key == "position" ? object->GetTransform().SetLocalPosition(p) : object->GetTransform().SetLocalScale(p);
            }
        } else if (key == "rotation") {
            Quat q(1, 0, 0, 0);
            if (ValueCodec<Quat>::Read(q, v, *this)) {
                object->GetTransform().SetLocalRotation(q);
            }
        } else if (key == "components") {
            if (!v.is_array()) {
                Error("expected an array of components");
            } else {
                for (std::size_t i = 0; i < v.size(); ++i) {
                    PushIndex(i);
                    HookMask hooks = 0;
                    // A component that fails is left out and the loop goes on, so faults in the
                    // later ones are found in the same run.
                    if (auto component = ReadComponent(v[i], hooks)) {
                        object->AddComponent(std::move(component), hooks);
                    }
                    Pop();
                }
            }
        } else if (key == "children") {
            if (!v.is_array()) {
                Error("expected an array of objects");
            } else {
                for (std::size_t i = 0; i < v.size(); ++i) {
                    PushIndex(i);
                    if (auto child = ReadObject(v[i])) {
                        child->GetTransform().SetParent(&object->GetTransform(), false);
                        child.release();   // owned by its parent now
                    }
                    Pop();
                }
            }
        } else {
            Error(fmt::format("unknown key {} of an object", Quoted(key)));
        }
        Pop();
    }
    return object;
}

// Must run after the last object is read, since a reference may name an id that appears further on
// in the document.
void DocumentReader::ResolveReferences()
{
    // Every reference is checked so that all of them are reported, but after an error none is
    // written: a component or plain object that failed to read was freed with its slots.
    const bool write = !HasErrors();
    const auto saved = m_pointer;
    for (const PendingReference& r : m_references) {
        auto it = m_ids.find(r.id);
        auto report = [&](const std::string& message) { m_errors.push_back(fmt::format("{}#{}: {}", m_file, r.pointer, message)); };
        if (it == m_ids.end()) {
            report(fmt::format("no object with id {} in this document", Quoted(r.id)));
            continue;
        }
        const TypeInfo* componentType = nullptr;
        if (!r.componentType.empty()) {
            componentType = TypeRegistry::Get().Find(r.componentType);
            if (!componentType || componentType->GetKind() != TypeKind::Component) {
                report(fmt::format("unknown component type {}", Quoted(r.componentType)));
                continue;
            }
        }
        // The resolver picks the object to point at, starting from the scene object with that id.
        // componentType is null when the reference named no type.
        Object* target = r.resolver(*it->second, componentType);
        if (!target) {
            report(fmt::format("object {} has no {} that this field can hold", Quoted(r.id),
                               r.componentType.empty() ? std::string("component") : Abbreviated(r.componentType)));
            continue;
        }
        // write was settled before the loop. A reference that fails in the loop frees nothing, so
        // the slots after it are still there to be written, and the caller drops the whole tree
        // because of the error.
        if (write) {
            *r.slot = target->GetHandle();
        }
    }
    m_references.clear();
    m_pointer = saved;
}

// Unknown keys are reported without stopping, so faults under "root" come out in the same run. The
// resolved handles point into the template's own tree; CloneHierarchy redirects them to the copy
// each time the template is used.
std::unique_ptr<SceneObject> DocumentReader::ReadTemplate(const json& doc)
{
    if (!ExpectDocumentType(doc, "Template")) {
        return nullptr;
    }
    for (const auto& [key, v] : doc.items()) {
        if (key != "type" && key != "root") {
            PushKey(key);
            Error(fmt::format("unknown key {} of a template", Quoted(key)));
            Pop();
        }
    }
    if (!doc.contains("root")) {
        Error("a template needs a \"root\" object");
        return nullptr;
    }
    PushKey("root");
    std::unique_ptr<SceneObject> root = ReadObject(doc["root"]);
    Pop();
    ResolveReferences();
    if (HasErrors()) {
        return nullptr;
    }
    return root;
}

// Objects are gathered in a local list, so after a failure roots still holds what the caller had
// in it; on success its old contents are replaced. A scene without "objects" is valid and gives an
// empty list.
bool DocumentReader::ReadScene(const json& doc, std::vector<std::unique_ptr<SceneObject>>& roots)
{
    if (!ExpectDocumentType(doc, "Scene")) {
        return false;
    }
    for (const auto& [key, v] : doc.items()) {
        if (key != "type" && key != "objects") {
            PushKey(key);
            Error(fmt::format("unknown key {} of a scene", Quoted(key)));
            Pop();
        }
    }
    std::vector<std::unique_ptr<SceneObject>> built;
    if (doc.contains("objects")) {
        PushKey("objects");
        const json& objects = doc["objects"];
        if (!objects.is_array()) {
            Error("expected an array of objects");
        } else {
            for (std::size_t i = 0; i < objects.size(); ++i) {
                PushIndex(i);
                if (auto o = ReadObject(objects[i])) {
                    built.push_back(std::move(o));
                }
                Pop();
            }
        }
        Pop();
    }
    // Comes before the HasErrors test, so that an unresolved reference fails the scene too.
    ResolveReferences();
    if (HasErrors()) {
        return false;
    }
    roots = std::move(built);
    return true;
}

} // namespace Engine
