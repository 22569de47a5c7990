/*
 * Keeps the tables that map a name or a C++ type to its description, and walks base chains to
 * answer questions about one. Registration goes through Add and the lookups share its mutex, but
 * the fields are filled in and read outside it, so registration has to finish before other threads
 * use the descriptions. A base must be registered before the types that name it, because its
 * pointer is looked up at that moment.
 */
#include "engine/data/TypeRegistry.h"

#include "engine/core/HierarchyCopy.h"
#include "engine/data/Clone.h"
#include "engine/platform/Log.h"

namespace Engine {

bool TypeInfo::IsA(const TypeInfo& other) const
{
    for (const TypeInfo* t = this; t; t = t->m_base) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

// A field of the derived type hides a base field with the same name. The pointer goes into the
// type's field vector, so registering more fields there can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view name) const
{
    for (const TypeInfo* t = this; t; t = t->m_base) {
        for (const FieldInfo& f : t->m_fields) {
            if (f.name == name) {
                return &f;
            }
        }
    }
    return nullptr;
}

// Recursion reaches the root base first, the reverse of FindField's order; a name present in both
// base and derived type is visited twice.
void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const
{
    if (m_base) {
        m_base->ForEachField(fn);
    }
    for (const FieldInfo& f : m_fields) {
        fn(f);
    }
}

void TypeInfo::RunSemanticChecks(const Reflected& object, AssetStore& store, std::vector<std::string>& problems) const
{
    for (const TypeInfo* t = this; t; t = t->m_base) {
        if (t->m_check) {
            t->m_check(object, store, problems);
        }
    }
}

const std::string* EnumInfo::NameOf(long long value) const
{
    for (const auto& [n, v] : values) {
        if (v == value) {
            return &n;
        }
    }
    return nullptr;
}

// Leaves `out` untouched when the name is unknown.
bool EnumInfo::ValueOf(std::string_view name, long long& out) const
{
    for (const auto& [n, v] : values) {
        if (n == name) {
            out = v;
            return true;
        }
    }
    return false;
}

TypeRegistry& TypeRegistry::Get()
{
    static TypeRegistry registry;
    // Whoever has a registry can copy hierarchies: the object model copies through it.
    static const bool copyInstalled = (InstallHierarchyCopy(&CloneHierarchy), true);
    (void)copyInstalled;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, TypeKind kind, std::type_index cppType)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_byType.find(cppType); it != m_byType.end()) {
        // Registering twice (tests, several registration calls) restarts the description.
        TypeInfo& existing = *it->second;
        // The TypeInfo object itself is kept, so pointers already handed out stay valid.
        existing.m_fields.clear();
        existing.m_base = nullptr;
        existing.m_check = nullptr;
        return existing;
    }
    if (m_byName.count(name)) {
        Log::Error("Type name '{}' is registered twice", name);
    }
    // Held by pointer so that addresses survive growth of the vector; plain new because
    // make_unique cannot reach the private constructor.
    m_types.push_back(std::unique_ptr<TypeInfo>(new TypeInfo(name, kind, cppType)));
    TypeInfo& info = *m_types.back();
    m_byName[name] = &info;
    m_byType.emplace(cppType, &info);
    return info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index cppType) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_byType.find(cppType);
    return it == m_byType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index cppType) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_enums.find(cppType);
    return it == m_enums.end() ? nullptr : it->second.get();
}

const std::string* EnumNameOf(std::type_index type, long long value)
{
    const EnumInfo* info = TypeRegistry::Get().FindEnum(type);
    return info ? info->NameOf(value) : nullptr;
}

} // namespace Engine
