/*
 * Turns the arguments of a raised event into JSON text. The Detail helpers look up object, enum
 * and type names while an EventArg is built; AppendJson later visits the finished variant and
 * appends to the caller's string without clearing it. An EventArg holds views and raw pointers
 * instead of copies, so it must be written out while the original arguments still exist.
 */
#include "src/core/EventArg.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"

#include <fmt/format.h>

#include <cmath>

namespace Corekit {

ObjectArg Detail::MakeObjectArg(const Engine::Object& object, std::string_view staticType)
{
    ObjectArg arg;
    arg.instanceId = object.GetInstanceId();
    if (const auto* sceneObject = dynamic_cast<const Engine::SceneObject*>(&object)) {
        arg.name = sceneObject->GetName();
    } else if (const auto* component = dynamic_cast<const Engine::Component*>(&object)) {
        arg.name = component->GetSceneObject().GetName();
    }
    // typeid on a reference gives the runtime class, so an object passed through a base pointer
    // still reports its derived type. The declared type serves only when that class is not
    // registered.
    const std::string_view registered = RegisteredTypeName(std::type_index(typeid(object)));
    arg.type = registered.empty() ? staticType : registered;
    return arg;
}

std::string_view Detail::EnumValueName(std::type_index type, long long value)
{
    const std::string* name = Engine::EnumNameOf(type, value);
    return name ? std::string_view(*name) : std::string_view{};
}

std::string_view Detail::RegisteredTypeName(std::type_index type)
{
    const Engine::TypeInfo* info = Engine::TypeRegistry::Get().Find(type);
    return info ? std::string_view(info->GetName()) : std::string_view{};
}

namespace {

void AppendNumber(double v, std::string& out)
{
    // NaN fails this test too, so a vector of 1.5, NaN and 2.5 still writes three elements:
    // [1.5,null,2.5].
    if (std::isfinite(v)) {
        fmt::format_to(std::back_inserter(out), "{}", v);
    } else {
        out += "null";   // JSON has no infinities
    }
}

struct JsonWriter {
    std::string& out;
    void operator()(std::monostate) const { out += "null"; }
    void operator()(bool v) const { out += v ? "true" : "false"; }
    void operator()(std::int64_t v) const { fmt::format_to(std::back_inserter(out), "{}", v); }
    void operator()(std::uint64_t v) const { fmt::format_to(std::back_inserter(out), "{}", v); }
    void operator()(double v) const { AppendNumber(v, out); }
    void operator()(std::string_view v) const { AppendJsonString(v, out); }
    void operator()(const Engine::Vec2& v) const
    {
        out += '[';
        AppendNumber(v.x, out);
        out += ',';
        AppendNumber(v.y, out);
        out += ']';
    }
    void operator()(const Engine::Vec3& v) const
    {
        out += '[';
        AppendNumber(v.x, out);
        out += ',';
        AppendNumber(v.y, out);
        out += ',';
        AppendNumber(v.z, out);
        out += ']';
    }
    void operator()(const EnumArg& v) const
    {
        // EnumValueName returns an empty view for an unregistered value, which then appears as its
        // bare number.
        if (v.name.empty()) {
            fmt::format_to(std::back_inserter(out), "{}", v.value);
        } else {
            AppendJsonString(v.name, out);
        }
    }
    void operator()(const ObjectArg& v) const
    {
        out += "{\"object\":";
        AppendJsonString(v.name, out);
        out += ",\"type\":";
        AppendJsonString(v.type, out);
        // The doubled brace prints one closing brace, so id 41 ends the object as "id":41}.
        fmt::format_to(std::back_inserter(out), ",\"id\":{}}}", v.instanceId);
    }
    void operator()(const OpaqueArg& v) const
    {
        // Both must be set, so the formatter is never handed a null value.
        if (v.appendJson && v.value) {
            v.appendJson(v.value, out);
            return;
        }
        out += "{\"type\":";
        AppendJsonString(v.type, out);
        out += '}';
    }
};

} // namespace

void AppendJson(const EventArg& arg, std::string& out) { std::visit(JsonWriter{out}, arg); }

// An empty span gives [], and true followed by 3 gives [true,3].
void AppendJson(std::span<const EventArg> args, std::string& out)
{
    out += '[';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendJson(args[i], out);
    }
    out += ']';
}

} // namespace Corekit
