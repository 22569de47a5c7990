#include "engine/data/FieldCodecs.h"

#include "engine/data/TypeRegistry.h"
#include "engine/math/Math.h"

#include <fmt/format.h>

namespace Engine::Detail {

bool ReadFloats(const nlohmann::json& v, float* out, std::size_t count, ReadContext& ctx)
{
    if (!v.is_array() || v.size() != count) {
        ctx.Error(fmt::format("expected an array of {} numbers", count));
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!v[i].is_number()) {
            ctx.Error(fmt::format("expected an array of {} numbers", count));
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

bool ReadQuat(const nlohmann::json& v, Quat& out, ReadContext& ctx)
{
    if (v.is_array() && v.size() == 4) {
        float f[4];
        if (!ReadFloats(v, f, 4, ctx)) {
            return false;
        }
        out = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
        return true;
    }
    float e[3];
    if (!v.is_array() || v.size() != 3) {
        ctx.Error("expected Euler angles [pitch, yaw, roll] or a quaternion [x, y, z, w]");
        return false;
    }
    if (!ReadFloats(v, e, 3, ctx)) {
        return false;
    }
    out = Math::Euler(e[0], e[1], e[2]);
    return true;
}

bool ReadColor(const nlohmann::json& v, Color& out, ReadContext& ctx)
{
    if (v.is_string()) {
        if (auto c = Color::FromHex(v.get<std::string>())) {
            out = *c;
            return true;
        }
        ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return false;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float f[4] = {0, 0, 0, 1};
        if (!ReadFloats(v, f, v.size(), ctx)) {
            return false;
        }
        out = Color{f[0], f[1], f[2], f[3]};
        return true;
    }
    ctx.Error("expected a colour \"#RRGGBB\" or [r, g, b, a]");
    return false;
}

bool ReadEnum(const nlohmann::json& v, std::type_index type, long long& out, ReadContext& ctx)
{
    const EnumInfo* info = ctx.FindEnum(type);
    if (v.is_number_integer()) {
        out = v.get<long long>();
        if (info && !info->NameOf(out)) {
            ctx.Error(fmt::format("{} is not a value of {}", out, info->name));
            return false;
        }
        return true;
    }
    if (v.is_string() && info) {
        if (info->ValueOf(v.get<std::string>(), out)) {
            return true;
        }
        std::string names;
        for (const auto& [n, value] : info->values) {
            names += names.empty() ? n : ", " + n;
        }
        ctx.Error(fmt::format("'{}' is not a value of {} ({})", v.get<std::string>(), info->name, names));
        return false;
    }
    ctx.Error(info ? fmt::format("expected a value of {}", info->name) : std::string("expected an integer"));
    return false;
}

bool ReadRefObject(const nlohmann::json& v, std::string& id, std::string& component, ReadContext& ctx)
{
    if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string()) {
        ctx.Error("expected a reference {\"ref\": \"id\"}");
        return false;
    }
    for (const auto& [key, value] : v.items()) {
        if (key != "ref" && key != "component") {
            ctx.Error(fmt::format("unknown key '{}' in a reference", key));
            return false;
        }
    }
    id = v["ref"].get<std::string>();
    if (v.contains("component")) {
        if (!v["component"].is_string()) {
            ctx.Error("\"component\" must be a type name");
            return false;
        }
        component = v["component"].get<std::string>();
    }
    return true;
}

bool ReadPathObject(const nlohmann::json& v, const char* key, std::string& path, ReadContext& ctx)
{
    if (!v.is_object() || v.size() != 1 || !v.contains(key) || !v[key].is_string()) {
        ctx.Error(fmt::format("expected {{\"{}\": \"path\"}}", key));
        return false;
    }
    path = v[key].get<std::string>();
    return true;
}

nlohmann::json WriteQuat(const Quat& q)
{
    const Vec3 e = Math::EulerAngles(q);
    return nlohmann::json::array({e.x, e.y, e.z});
}

nlohmann::json WriteColor(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

bool MatchesComponentType(const Component& c, const TypeInfo* componentType)
{
    if (!componentType) {
        return true;
    }
    const TypeInfo* actual = TypeRegistry::Get().TypeOf(c);
    return actual && actual->IsA(*componentType);
}

} // namespace Engine::Detail
