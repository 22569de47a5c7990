#pragma once
// Type registry: names, factories and authored fields of every type the data layer builds.
//
// Each module registers its types once at start-up (explicit calls, no static initialisers):
//
//   void RegisterPhysicsTypes(TypeRegistry& r) {
//       r.Component<CapsuleCollider>("CapsuleCollider").Base<Collider>()
//           .Field("m_Center", &CapsuleCollider::m_Center)
//           .Field("m_Radius", &CapsuleCollider::m_Radius);
//   }
//   r.Enum<GameFinish>("GameFinish", {{"None", GameFinish::None}, {"Win", GameFinish::Win}});
//
// Field JSON names are the C++ member names (m_PascalCase), so data, code and documents agree.
// Supported field types are listed in engine/data/FieldCodecs.h.
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/data/FieldCodecs.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

class AssetStore;

struct FieldInfo {
    std::string name;
    std::unique_ptr<FieldCodec> codec;
    bool required = false;   // a document without it is refused
};

enum class TypeKind { Component, Asset, Plain };

class TypeInfo {
public:
    const std::string& GetName() const { return m_name; }
    TypeKind GetKind() const { return m_kind; }
    const TypeInfo* GetBase() const { return m_base; }
    std::type_index GetCppType() const { return m_cppType; }
    HookMask GetHooks() const { return m_hooks; }
    bool IsAbstract() const { return !m_factory; }
    bool IsA(const TypeInfo& other) const;

    std::unique_ptr<Reflected> Create() const { return m_factory ? m_factory() : nullptr; }

    // Checks beyond what field reading sees (a transition to a missing state, a name another
    // asset must define, ...). The validator runs them on every loaded asset, with the store it
    // loads from; each problem is one line, starting with its JSON pointer when it has one
    // ("/m_Buttons/2/m_Name: ..."). Bases' checks run too.
    using SemanticCheck = void (*)(const Reflected& object, AssetStore& store, std::vector<std::string>& problems);
    void RunSemanticChecks(const Reflected& object, AssetStore& store, std::vector<std::string>& problems) const;
    const FieldInfo* FindField(std::string_view name) const;   // own fields, then the bases'
    // Base fields first, in registration order.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;

private:
    friend class TypeRegistry;
    template <typename T> friend class TypeBuilder;
    TypeInfo(std::string name, TypeKind kind, std::type_index cppType) : m_name(std::move(name)), m_kind(kind), m_cppType(cppType) {}

    std::string m_name;
    TypeKind m_kind;
    std::type_index m_cppType;
    const TypeInfo* m_base = nullptr;
    HookMask m_hooks = 0;
    std::unique_ptr<Reflected> (*m_factory)() = nullptr;
    SemanticCheck m_check = nullptr;
    std::vector<FieldInfo> m_fields;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, long long>> values;
    const std::string* NameOf(long long value) const;
    bool ValueOf(std::string_view name, long long& out) const;
};

template <typename T>
class TypeBuilder;

class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <typename T> TypeBuilder<T> Component(std::string name);
    template <typename T> TypeBuilder<T> Asset(std::string name);
    template <typename T> TypeBuilder<T> Plain(std::string name);

    template <typename E>
    void Enum(std::string name, std::initializer_list<std::pair<const char*, E>> values);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index cppType) const;
    template <typename T> const TypeInfo* Of() const { return Find(std::type_index(typeid(T))); }
    const EnumInfo* FindEnum(std::type_index cppType) const;
    // The registered type of a live object's dynamic type.
    const TypeInfo* TypeOf(const Reflected& object) const { return Find(std::type_index(typeid(object))); }

private:
    template <typename T> friend class TypeBuilder;
    TypeInfo& Add(std::string name, TypeKind kind, std::type_index cppType);

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::unordered_map<std::string, TypeInfo*> m_byName;
    std::unordered_map<std::type_index, TypeInfo*> m_byType;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> m_enums;
};


template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <typename B>
    TypeBuilder& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        m_info.m_base = TypeRegistry::Get().Of<B>();
        return *this;
    }

    // `member` may belong to T or to one of its bases.
    template <typename C, typename M>
    TypeBuilder& Field(std::string name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, T>, "Field: the member must belong to the type or a base");
        m_info.m_fields.push_back({std::move(name), std::make_unique<MemberCodec<C, M>>(member)});
        return *this;
    }

    // A std::string member that names a file (see PathKind), checked as it is read.
    template <typename C>
    TypeBuilder& PathField(std::string name, std::string C::*member, PathKind kind)
    {
        static_assert(std::is_base_of_v<C, T>, "PathField: the member must belong to the type or a base");
        m_info.m_fields.push_back({std::move(name), std::make_unique<PathMemberCodec<C>>(member, kind)});
        return *this;
    }

    // The field registered last must be in every document of this type.
    TypeBuilder& Required()
    {
        m_info.m_fields.back().required = true;
        return *this;
    }

    // A const method `void T::Validate(std::vector<std::string>& problems) const`, or
    // `void T::Validate(AssetStore& store, std::vector<std::string>& problems) const` for a check
    // that looks at other assets (see TypeInfo::RunSemanticChecks).
    template <auto Method>
    TypeBuilder& Check()
    {
        m_info.m_check = [](const Reflected& object, AssetStore& store, std::vector<std::string>& problems) {
            if constexpr (std::is_invocable_v<decltype(Method), const T&, AssetStore&, std::vector<std::string>&>) {
                (static_cast<const T&>(object).*Method)(store, problems);
            } else {
                (void)store;
                (static_cast<const T&>(object).*Method)(problems);
            }
        };
        return *this;
    }

private:
    TypeInfo& m_info;
};

namespace Detail {
template <typename T>
std::unique_ptr<Reflected> (*FactoryFor())()
{
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
        return nullptr;
    } else {
        return []() -> std::unique_ptr<Reflected> { return std::make_unique<T>(); };
    }
}
} // namespace Detail

template <typename T>
TypeBuilder<T> TypeRegistry::Component(std::string name)
{
    static_assert(std::is_base_of_v<Engine::Component, T>);
    TypeInfo& info = Add(std::move(name), TypeKind::Component, std::type_index(typeid(T)));
    info.m_factory = Detail::FactoryFor<T>();
    info.m_hooks = HookMaskOf<T>();
    return TypeBuilder<T>(info);
}

template <typename T>
TypeBuilder<T> TypeRegistry::Asset(std::string name)
{
    TypeInfo& info = Add(std::move(name), TypeKind::Asset, std::type_index(typeid(T)));
    info.m_factory = Detail::FactoryFor<T>();
    return TypeBuilder<T>(info);
}

template <typename T>
TypeBuilder<T> TypeRegistry::Plain(std::string name)
{
    static_assert(std::is_base_of_v<Reflected, T>, "plain types derive from Reflected");
    TypeInfo& info = Add(std::move(name), TypeKind::Plain, std::type_index(typeid(T)));
    info.m_factory = Detail::FactoryFor<T>();
    return TypeBuilder<T>(info);
}

template <typename E>
void TypeRegistry::Enum(std::string name, std::initializer_list<std::pair<const char*, E>> values)
{
    auto info = std::make_unique<EnumInfo>();
    info->name = std::move(name);
    for (const auto& [n, v] : values) {
        info->values.emplace_back(n, static_cast<long long>(v));
    }
    std::lock_guard lock(m_mutex);
    m_enums[std::type_index(typeid(E))] = std::move(info);
}

} // namespace Engine
