#pragma once
// How each kind of field value is read from JSON, copied when cloning and written back.
//
// Supported field types and their JSON:
//   bool, integers, float, double     true / 3 / 0.5 (within the field type's range: no wrapping)
//   std::string                       "text"
//   registered enums                  "EnumValueName" (or its integer)
//   Vec2 / Vec3 / Vec4 / IVec2        [x, y] / [x, y, z] / [x, y, z, w]
//   Quat                              [pitch, yaw, roll] in degrees, or [x, y, z, w]
//   Color                             "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1
//   std::vector<T>                    [ ... ]
//   Ref<T> (object or component)      {"ref": "id"} or {"ref": "id", "component": "TypeName"}, null
//   AssetRef<T>                       {"asset": "Weapons/Rifle"}, null
//   TemplateRef                       {"template": "Characters/Bot"}, null
//   std::unique_ptr<T> (polymorphic)  {"type": "Jump", ...fields}, null
//   T derived from Reflected          {...fields} (a registered plain type held by value)
//
// A std::string field registered with PathField names a file, checked when it is read (PathKind).
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Template.h"
#include "engine/math/Types.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine {

class TypeInfo;
struct EnumInfo;
class CloneContext;

// What a string field registered with TypeBuilder::PathField names. Every kind follows the path
// rule of engine/data/AssetPath.h; an empty path names nothing (except for Scene).
enum class PathKind {
    File,    // a file under the asset root that exists ("UI/Icons/Coin.png")
    Scene,   // a scene document under the asset root ("Scenes/Maps/Depot"); required
    Sound,   // a clip name, looked up in the sound folders when it is played ("Shot")
};

// What a codec may ask of the document being read. Errors are reported at the current JSON
// pointer; the document is refused as a whole when any was reported.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual void Error(std::string_view message) = 0;
    virtual void PushKey(std::string_view key) = 0;
    virtual void PushIndex(std::size_t index) = 0;
    virtual void Pop() = 0;

    using Resolver = Object* (*)(SceneObject& target, const TypeInfo* componentType);
    // Records a reference inside the document; resolved once every object exists.
    virtual void AddReference(Handle* slot, const std::string& id, const std::string& componentType, Resolver resolver,
                              std::string_view expectedName) = 0;
    virtual const DataAsset* LoadAsset(std::string_view path, std::type_index expected) = 0;
    virtual const Template* LoadTemplate(std::string_view path) = 0;
    // Builds a registered plain object from {"type": ..., fields}; the type must derive from `base`.
    virtual std::unique_ptr<Reflected> ReadPolymorphic(const nlohmann::json& value, std::type_index base) = 0;
    // Reads the fields of a registered type held by value.
    virtual bool ReadFields(Reflected& object, std::type_index type, const nlohmann::json& value) = 0;
    virtual const EnumInfo* FindEnum(std::type_index type) = 0;
    // Why `path` cannot name what `kind` asks for, or empty when it can.
    virtual std::string PathProblem(std::string_view path, PathKind kind) = 0;
};

// Reads, copies and writes one field of an object (see MemberCodec).
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    // Returns false after reporting an error to ctx.
    virtual bool Read(Reflected& object, const nlohmann::json& value, ReadContext& ctx) const = 0;
    virtual void Copy(Reflected& destination, const Reflected& source, CloneContext& ctx) const = 0;
    virtual void Write(const Reflected& object, nlohmann::json& out) const = 0;
};

// Maps objects inside a hierarchy being cloned to their copies.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    virtual Handle Remap(Handle original) const = 0;   // the original when outside the copy
    virtual std::unique_ptr<Reflected> ClonePlain(const Reflected& original) = 0;
    virtual void CopyFields(Reflected& destination, const Reflected& source, std::type_index type) = 0;
};

// Enum names for codecs (the registry is the source).
const std::string* EnumNameOf(std::type_index type, long long value);

template <typename T>
struct ValueCodec;

namespace Detail {
template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T> struct IsRef : std::false_type {};
template <typename T> struct IsRef<Ref<T>> : std::true_type {};
template <typename T> struct IsAssetRef : std::false_type {};
template <typename T> struct IsAssetRef<AssetRef<T>> : std::true_type {};
template <typename T> struct IsUniquePtr : std::false_type {};
template <typename T> struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

struct PushGuard {
    ReadContext& ctx;
    PushGuard(ReadContext& c, std::size_t index) : ctx(c) { ctx.PushIndex(index); }
    ~PushGuard() { ctx.Pop(); }
};

// Whole numbers (an integral float such as 3.0 counts) within [min, max].
bool ReadInteger(const nlohmann::json& v, long long& out, long long min, long long max, ReadContext& ctx);
// Any number whose magnitude is at most `limit` (the largest finite value of the field's type).
bool ReadNumber(const nlohmann::json& v, double& out, double limit, ReadContext& ctx);
bool ReadFloats(const nlohmann::json& v, float* out, std::size_t count, ReadContext& ctx);
bool ReadQuat(const nlohmann::json& v, Quat& out, ReadContext& ctx);
bool ReadColor(const nlohmann::json& v, Color& out, ReadContext& ctx);
bool ReadEnum(const nlohmann::json& v, std::type_index type, long long& out, ReadContext& ctx);
bool ReadRefObject(const nlohmann::json& v, std::string& id, std::string& component, ReadContext& ctx);
bool ReadPathObject(const nlohmann::json& v, const char* key, std::string& path, ReadContext& ctx);
nlohmann::json WriteQuat(const Quat& q);
nlohmann::json WriteColor(const Color& c);

template <typename T>
Object* ResolveRef(SceneObject& target, const TypeInfo* componentType);
} // namespace Detail

template <typename T>
struct ValueCodec {
    static bool Read(T& out, const nlohmann::json& v, ReadContext& ctx)
    {
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) { ctx.Error("expected true or false"); return false; }
            out = v.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            long long value = 0;
            if (!Detail::ReadEnum(v, std::type_index(typeid(T)), value, ctx)) return false;
            out = static_cast<T>(value);
        } else if constexpr (std::is_integral_v<T>) {
            long long value = 0;
            // Unsigned 64-bit fields read up to the largest long long: authored counts never go there.
            constexpr long long max = static_cast<unsigned long long>(std::numeric_limits<T>::max()) > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                                          ? std::numeric_limits<long long>::max()
                                          : static_cast<long long>(std::numeric_limits<T>::max());
            if (!Detail::ReadInteger(v, value, static_cast<long long>(std::numeric_limits<T>::min()), max, ctx)) {
                return false;
            }
            out = static_cast<T>(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            double value = 0.0;
            if (!Detail::ReadNumber(v, value, static_cast<double>(std::numeric_limits<T>::max()), ctx)) return false;
            out = static_cast<T>(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string()) { ctx.Error("expected a string"); return false; }
            out = v.get<std::string>();
        } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
            return Detail::ReadFloats(v, &out[0], T::length(), ctx);
        } else if constexpr (std::is_same_v<T, IVec2>) {
            if (!v.is_array() || v.size() != 2) { ctx.Error("expected an array of 2 integers"); return false; }
            long long xy[2] = {0, 0};
            for (std::size_t i = 0; i < 2; ++i) {
                Detail::PushGuard guard(ctx, i);
                if (!Detail::ReadInteger(v[i], xy[i], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), ctx)) return false;
            }
            out = IVec2(static_cast<int>(xy[0]), static_cast<int>(xy[1]));
        } else if constexpr (std::is_same_v<T, Quat>) {
            return Detail::ReadQuat(v, out, ctx);
        } else if constexpr (std::is_same_v<T, Color>) {
            return Detail::ReadColor(v, out, ctx);
        } else if constexpr (Detail::IsVector<T>::value) {
            if (!v.is_array()) { ctx.Error("expected an array"); return false; }
            T result;
            result.resize(v.size());
            bool ok = true;
            for (std::size_t i = 0; i < v.size(); ++i) {
                Detail::PushGuard guard(ctx, i);
                ok = ValueCodec<typename T::value_type>::Read(result[i], v[i], ctx) && ok;
            }
            out = std::move(result);
            return ok;
        } else if constexpr (Detail::IsRef<T>::value) {
            using Target = std::remove_pointer_t<decltype(std::declval<T>().Get())>;
            out = T();
            if (v.is_null()) return true;
            std::string id, component;
            if (!Detail::ReadRefObject(v, id, component, ctx)) return false;
            // The ref lives inside an object that does not move once built.
            Handle* slot = reinterpret_cast<Handle*>(&out);
            static_assert(sizeof(T) == sizeof(Handle));
            ctx.AddReference(slot, id, component, &Detail::ResolveRef<Target>, typeid(Target).name());
        } else if constexpr (Detail::IsAssetRef<T>::value) {
            using Target = std::remove_const_t<std::remove_pointer_t<decltype(std::declval<T>().Get())>>;
            out = T();
            if (v.is_null()) return true;
            std::string path;
            if (!Detail::ReadPathObject(v, "asset", path, ctx)) return false;
            const DataAsset* asset = ctx.LoadAsset(path, std::type_index(typeid(Target)));
            if (!asset) return false;
            out = T(static_cast<const Target*>(asset));
        } else if constexpr (std::is_same_v<T, TemplateRef>) {
            out = T();
            if (v.is_null()) return true;
            std::string path;
            if (!Detail::ReadPathObject(v, "template", path, ctx)) return false;
            const Template* t = ctx.LoadTemplate(path);
            if (!t) return false;
            out = TemplateRef(t);
        } else if constexpr (Detail::IsUniquePtr<T>::value) {
            using Target = typename T::element_type;
            out.reset();
            if (v.is_null()) return true;
            std::unique_ptr<Reflected> made = ctx.ReadPolymorphic(v, std::type_index(typeid(Target)));
            if (!made) return false;
            out.reset(static_cast<Target*>(made.release()));
        } else if constexpr (std::is_base_of_v<Reflected, T>) {
            return ctx.ReadFields(out, std::type_index(typeid(T)), v);
        } else {
            static_assert(sizeof(T) == 0, "unsupported field type");
        }
        return true;
    }

    static void Copy(T& dst, const T& src, CloneContext& ctx)
    {
        if constexpr (Detail::IsVector<T>::value) {
            dst.clear();
            dst.resize(src.size());
            for (std::size_t i = 0; i < src.size(); ++i) {
                ValueCodec<typename T::value_type>::Copy(dst[i], src[i], ctx);
            }
        } else if constexpr (Detail::IsRef<T>::value) {
            dst = T::FromHandle(ctx.Remap(src.GetHandle()));
        } else if constexpr (Detail::IsUniquePtr<T>::value) {
            using Target = typename T::element_type;
            dst.reset(src ? static_cast<Target*>(ctx.ClonePlain(*src).release()) : nullptr);
        } else if constexpr (std::is_base_of_v<Reflected, T>) {
            ctx.CopyFields(dst, src, std::type_index(typeid(T)));
        } else {
            dst = src;
        }
    }

    static nlohmann::json Write(const T& v)
    {
        if constexpr (std::is_enum_v<T>) {
            const std::string* name = EnumNameOf(std::type_index(typeid(T)), static_cast<long long>(v));
            return name ? nlohmann::json(*name) : nlohmann::json(static_cast<long long>(v));
        } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
            return nlohmann::json(v);
        } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
            nlohmann::json a = nlohmann::json::array();
            for (int i = 0; i < T::length(); ++i) a.push_back(v[i]);
            return a;
        } else if constexpr (std::is_same_v<T, IVec2>) {
            return nlohmann::json::array({v.x, v.y});
        } else if constexpr (std::is_same_v<T, Quat>) {
            return Detail::WriteQuat(v);
        } else if constexpr (std::is_same_v<T, Color>) {
            return Detail::WriteColor(v);
        } else if constexpr (Detail::IsVector<T>::value) {
            nlohmann::json a = nlohmann::json::array();
            for (const auto& e : v) a.push_back(ValueCodec<typename T::value_type>::Write(e));
            return a;
        } else if constexpr (Detail::IsAssetRef<T>::value) {
            return v ? nlohmann::json{{"asset", v->GetAssetPath()}} : nlohmann::json(nullptr);
        } else if constexpr (std::is_same_v<T, TemplateRef>) {
            return v ? nlohmann::json{{"template", v.GetTemplate()->GetPath()}} : nlohmann::json(nullptr);
        } else {
            // References, polymorphic and nested objects are written by name where a caller needs
            // them (state dumps); a generic writer has no stable id for them.
            return nlohmann::json(nullptr);
        }
    }
};

template <typename C, typename M>
class MemberCodec final : public FieldCodec {
public:
    explicit MemberCodec(M C::*member) : m_member(member) {}
    bool Read(Reflected& object, const nlohmann::json& value, ReadContext& ctx) const override
    {
        return ValueCodec<M>::Read(static_cast<C&>(object).*m_member, value, ctx);
    }
    void Copy(Reflected& destination, const Reflected& source, CloneContext& ctx) const override
    {
        ValueCodec<M>::Copy(static_cast<C&>(destination).*m_member, static_cast<const C&>(source).*m_member, ctx);
    }
    void Write(const Reflected& object, nlohmann::json& out) const override
    {
        out = ValueCodec<M>::Write(static_cast<const C&>(object).*m_member);
    }

private:
    M C::*m_member;
};

// A string member naming a file (see PathKind): read as a string, then checked where it points.
template <typename C>
class PathMemberCodec final : public FieldCodec {
public:
    PathMemberCodec(std::string C::*member, PathKind kind) : m_member(member), m_kind(kind) {}
    bool Read(Reflected& object, const nlohmann::json& value, ReadContext& ctx) const override
    {
        std::string& path = static_cast<C&>(object).*m_member;
        if (!ValueCodec<std::string>::Read(path, value, ctx)) {
            return false;
        }
        if (path.empty() && m_kind != PathKind::Scene) {
            return true;
        }
        if (const std::string problem = ctx.PathProblem(path, m_kind); !problem.empty()) {
            ctx.Error(problem);
            return false;
        }
        return true;
    }
    void Copy(Reflected& destination, const Reflected& source, CloneContext&) const override
    {
        static_cast<C&>(destination).*m_member = static_cast<const C&>(source).*m_member;
    }
    void Write(const Reflected& object, nlohmann::json& out) const override { out = static_cast<const C&>(object).*m_member; }

private:
    std::string C::*m_member;
    PathKind m_kind;
};

namespace Detail {
// True when no component type was named, or when `c` is of that registered type (or derives from it).
bool MatchesComponentType(const Component& c, const TypeInfo* componentType);

template <typename T>
Object* ResolveRef(SceneObject& target, const TypeInfo* componentType)
{
    if constexpr (std::is_same_v<T, SceneObject>) {
        (void)componentType;
        return &target;
    } else {
        for (int i = 0; i < target.GetComponentCount(); ++i) {
            Component& c = target.GetComponentAt(i);
            if (!MatchesComponentType(c, componentType)) {
                continue;
            }
            if (auto* typed = dynamic_cast<T*>(&c)) {
                return typed;
            }
        }
        return nullptr;
    }
}
} // namespace Detail

} // namespace Engine
