/*
 * Checks JSON values and converts them for the field codecs, which call these helpers once a
 * field's type is known. Each reader puts its result in an out parameter and returns true, or
 * reports an error to the ReadContext and returns false. An out parameter may already have changed
 * on failure, so callers must test the result first. ReadFloats passes each element through
 * ReadNumber and serves vectors, quaternions and colours alike. The writers produce array forms
 * that the matching readers accept, and MatchesComponentType filters components while a reference
 * is being resolved.
 */
#include "engine/data/FieldCodecs.h"

#include "engine/data/Quoted.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Math.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace Engine::Detail {

bool ReadInteger(const nlohmann::json& v, long long& out, long long min, long long max, ReadContext& ctx)
{
    bool inRange = false;
    // Unsigned values also count as is_number_integer, so they are tested first: 2^63 read as a
    // long long would turn negative. Checking max >= 0 keeps a negative max from being cast to a
    // huge unsigned limit.
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        inRange = max >= 0 && u <= static_cast<unsigned long long>(max);
        out = inRange ? static_cast<long long>(u) : 0;
    } else if (v.is_number_integer()) {
        out = v.get<long long>();
        inRange = out >= min && out <= max;
    } else if (v.is_number_float()) {
        // 3.0 is an integer; the range is checked as a double first, so the cast is defined.
        const double d = v.get<double>();
        if (d != std::trunc(d)) {
            ctx.Error("expected an integer");
            return false;
        }
        // The largest long long rounds up to 2^63 as a double, so d <= max alone would admit 2^63
        // and overflow the cast; the strict comparison stops it. Infinity passes the trunc test
        // but fails here.
        inRange = d >= static_cast<double>(min) && d <= static_cast<double>(max) && d < 0x1p63;
        out = inRange ? static_cast<long long>(d) : 0;
    } else {
        ctx.Error("expected an integer");
        return false;
    }
    if (!inRange) {
        ctx.Error(fmt::format("expected an integer in {}..{}", min, max));
    }
    return inRange;
}

// The limit test is negated so that NaN, which fails every ordered comparison, is refused along
// with numbers that are too large.
bool ReadNumber(const nlohmann::json& v, double& out, double limit, ReadContext& ctx)
{
    if (!v.is_number()) {
        ctx.Error("expected a number");
        return false;
    }
    out = v.get<double>();
    // A double beyond a float's range would not convert (and the game has no use for infinity).
    if (!(std::fabs(out) <= limit)) {
        ctx.Error(fmt::format("the number {} is out of range", out));
        return false;
    }
    return true;
}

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
        // Pushed after the type check, so a non-number is reported against the whole array but an
        // out-of-range element at its own index.
        PushGuard guard(ctx, i);
        double d = 0.0;
        if (!ReadNumber(v[i], d, std::numeric_limits<float>::max(), ctx)) {
            return false;
        }
        out[i] = static_cast<float>(d);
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
        // JSON order is x, y, z, w, while this constructor takes w first. [0, 0, 0, 2] has length
        // 2 and is stored normalised as w = 1.
        const Quat q(f[3], f[0], f[1], f[2]);
        const float length = glm::length(q);
        if (!(length > 1e-6f) || !std::isfinite(length)) {
            ctx.Error("a quaternion [x, y, z, w] needs a finite, non-zero length");
            return false;
        }
        out = q / length;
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
        // Alpha starts at 1 and is overwritten only by a fourth element: [1, 0.5, 0] gives an
        // opaque colour.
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
        // The full long long range is allowed because the check that matters is the name lookup
        // below. An enum that was never registered has no such check and takes the integer as it
        // is.
        if (!ReadInteger(v, out, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), ctx)) {
            return false;
        }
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
        ctx.Error(fmt::format("{} is not a value of {} ({})", Quoted(v.get<std::string>()), info->name, names));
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
    // Refusing extra keys turns a misspelt "component" into an error instead of a silently untyped
    // reference.
    for (const auto& [key, value] : v.items()) {
        if (key != "ref" && key != "component") {
            ctx.Error(fmt::format("unknown key {} in a reference", Quoted(key)));
            return false;
        }
    }
    // Only the shape is checked here; the caller records the id through AddReference, since its
    // target may not exist yet.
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
    // The size test makes key the sole entry, so an extra field beside the path is an error.
    if (!v.is_object() || v.size() != 1 || !v.contains(key) || !v[key].is_string()) {
        ctx.Error(fmt::format("expected {{\"{}\": \"path\"}}", key));
        return false;
    }
    path = v[key].get<std::string>();
    return true;
}

// Writes three angles, which ReadQuat tells from a quaternion by the array's length.
nlohmann::json WriteQuat(const Quat& q)
{
    const Vec3 e = Math::EulerAngles(q);
    return nlohmann::json::array({e.x, e.y, e.z});
}

nlohmann::json WriteColor(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

// A null type accepts any component, leaving the choice to ResolveRef's dynamic_cast. Otherwise a
// component the registry does not know never matches.
bool MatchesComponentType(const Component& c, const TypeInfo* componentType)
{
    if (!componentType) {
        return true;
    }
    const TypeInfo* actual = TypeRegistry::Get().TypeOf(c);
    return actual && actual->IsA(*componentType);
}

} // namespace Engine::Detail
