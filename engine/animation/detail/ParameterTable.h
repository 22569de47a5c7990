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
    void SetInt(int index, int value) { Change(m_values[static_cast<std::size_t>(index)].i, value); }
    void SetBool(int index, bool value) { Change(m_values[static_cast<std::size_t>(index)].b, value); }
    // Moves whenever a value changes (a state machine that found no way out need not look
    // again until it does).
    std::uint32_t GetRevision() const { return m_revision; }

    bool Holds(const Condition& condition) const;
    // A value as a float, whatever its type (blend parameters may be ints).
    float AsFloat(int index) const;

private:
    template <typename T>
    void Change(T& field, T value)
    {
        if (field != value) {
            field = value;
            ++m_revision;
        }
    }

    struct Value {
        float f = 0.0f;
        float velocity = 0.0f;   // damped floats
        int i = 0;
        bool b = false;
    };
    std::vector<Parameter> m_defs;
    std::vector<Value> m_values;
    std::uint32_t m_revision = 0;
};

} // namespace Engine::AnimDetail
