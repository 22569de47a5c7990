#pragma once
// The live values of an animator's parameters, addressed by index once a hash has been looked
// up. Internal to the animation module.
#include "engine/animation/detail/CompiledController.h"

#include <cstdint>
#include <vector>

namespace Engine::AnimDetail {

class ParameterTable {
public:
    // Takes the controller's parameters with their defaults. Values of parameters that the
    // previous controller shared (same name and type) are kept.
    void Reset(const CompiledController* controller);

    int IndexOf(int hash) const;   // -1 when absent
    AnimatorParameterType TypeAt(int index) const { return m_defs[static_cast<std::size_t>(index)].type; }
    const Parameter& DefinitionAt(int index) const { return m_defs[static_cast<std::size_t>(index)]; }
    std::size_t Count() const { return m_defs.size(); }

    float GetFloat(int index) const { return m_values[static_cast<std::size_t>(index)].f; }
    int GetInt(int index) const { return m_values[static_cast<std::size_t>(index)].i; }
    bool GetBool(int index) const { return m_values[static_cast<std::size_t>(index)].b; }

    void SetFloat(int index, float value);
    void SetFloatDamped(int index, float value, float dampTime, float deltaTime);
    void SetInt(int index, int value) { Change(m_values[static_cast<std::size_t>(index)], &Value::i, value); }
    void SetBool(int index, bool value) { Change(m_values[static_cast<std::size_t>(index)], &Value::b, value); }
    // Moves whenever a value changes (a state machine that found no way out need not look
    // again until it does).
    std::uint32_t GetRevision() const { return m_revision; }
    // Whether a parameter of `watched` (bit i: parameter i; all bits: any parameter) changed
    // after the table stood at `revision`.
    bool ChangedSince(std::uint64_t watched, std::uint32_t revision) const
    {
        return m_revision != revision && WatchedChangedSince(watched, revision);
    }

    bool Holds(const Condition& condition) const;
    // A value as a float, whatever its type (blend parameters may be ints).
    float AsFloat(int index) const;

private:
    bool WatchedChangedSince(std::uint64_t watched, std::uint32_t revision) const;
    struct Value {
        float f = 0.0f;
        float velocity = 0.0f;   // damped floats
        int i = 0;
        bool b = false;
        std::uint32_t changedAt = 0;   // the revision of its last change
    };

    template <typename T>
    void Change(Value& v, T Value::*field, T value)
    {
        if (v.*field != value) {
            v.*field = value;
            v.changedAt = ++m_revision;
        }
    }
    std::vector<Parameter> m_defs;
    std::vector<Value> m_values;
    std::uint32_t m_revision = 0;
};

} // namespace Engine::AnimDetail
