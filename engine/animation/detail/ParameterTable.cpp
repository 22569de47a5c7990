/*
 * Keeps parameter values in an array parallel to their definitions and stamps each value with the
 * table's revision whenever it changes. The setters go through Change, which moves the revision
 * only if the new value differs, so a caller can remember a revision and later ask whether the
 * parameters it watches have moved since. Holds tests one transition condition against the current
 * value. Indices are used unchecked: resolve a hash with IndexOf first and rule out -1.
 */
#include "engine/animation/detail/ParameterTable.h"

#include "engine/math/Math.h"

#include <bit>
#include <cmath>

namespace Engine::AnimDetail {

// The new arrays are built aside because IndexOf and the value copy still read the old ones; only
// then are they swapped in. A null controller leaves an empty table.
void ParameterTable::Reset(const CompiledController* controller)
{
    std::vector<Parameter> defs = controller ? controller->parameters : std::vector<Parameter>{};
    std::vector<Value> values(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const int previous = IndexOf(defs[i].hash);
        if (previous >= 0 && m_defs[static_cast<std::size_t>(previous)].type == defs[i].type) {
            values[i] = m_values[static_cast<std::size_t>(previous)];
            // A kept value starts from rest: the speed of an earlier damped move is dropped.
            values[i].velocity = 0.0f;
            continue;
        }
        values[i].f = defs[i].defaultFloat;
        values[i].i = defs[i].defaultInt;
        // Only a Bool takes its authored default; a trigger starts unset.
        values[i].b = defs[i].type == AnimatorParameterType::Bool && defs[i].defaultBool;
    }
    m_defs = std::move(defs);
    m_values = std::move(values);
    // One new revision stamps all the values, so a revision remembered from before the reset sees
    // each of them as changed.
    ++m_revision;
    for (Value& v : m_values) {
        v.changedAt = m_revision;
    }
}

bool ParameterTable::WatchedChangedSince(std::uint64_t watched, std::uint32_t revision) const
{
    if (watched == ~std::uint64_t{0}) {
        return true;
    }
    // Changed after `revision`: changedAt in (revision, m_revision], counted so that a
    // wrapped revision still compares.
    const std::uint32_t since = m_revision - revision;
    // Each step clears the lowest set bit: 0b1010 visits parameter 1, then 3.
    for (; watched != 0; watched &= watched - 1) {
        const auto p = static_cast<std::size_t>(std::countr_zero(watched));
        // With revision 5 and m_revision 8, since is 3: changedAt 6 gives 0 and counts, while
        // changedAt 5 wraps to the largest value and does not.
        if (p < m_values.size() && m_values[p].changedAt - revision - 1u < since) {
            return true;
        }
    }
    return false;
}

int ParameterTable::IndexOf(int hash) const
{
    for (std::size_t i = 0; i < m_defs.size(); ++i) {
        if (m_defs[i].hash == hash) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ParameterTable::SetFloat(int index, float value)
{
    Value& v = m_values[static_cast<std::size_t>(index)];
    Change(v, &Value::f, value);
    v.velocity = 0.0f;
}

void ParameterTable::SetFloatDamped(int index, float value, float dampTime, float deltaTime)
{
    Value& v = m_values[static_cast<std::size_t>(index)];
    if (dampTime <= 0.0f) {
        Change(v, &Value::f, value);
        v.velocity = 0.0f;
        return;
    }
    Change(v, &Value::f, Math::SmoothDamp(v.f, value, v.velocity, dampTime, deltaTime));
}

float ParameterTable::AsFloat(int index) const
{
    const Value& v = m_values[static_cast<std::size_t>(index)];
    switch (TypeAt(index)) {
    case AnimatorParameterType::Float: return v.f;
    case AnimatorParameterType::Int: return static_cast<float>(v.i);
    default: return v.b ? 1.0f : 0.0f;
    }
}

bool ParameterTable::Holds(const Condition& c) const
{
    using M = AnimatorConditionMode;
    const Value& v = m_values[static_cast<std::size_t>(c.parameter)];
    switch (TypeAt(c.parameter)) {
    case AnimatorParameterType::Float:
        switch (c.mode) {
        case M::Greater: return v.f > c.threshold;
        case M::Less: return v.f < c.threshold;
        case M::Equals: return v.f == c.threshold;
        case M::NotEqual: return v.f != c.threshold;
        default: return false;
        }
    case AnimatorParameterType::Int: {
        // Equality compares with the rounded threshold, ordering with the exact one: at 2.5,
        // Greater holds from 3 up and Equals holds for 3.
        const long threshold = std::lround(c.threshold);
        switch (c.mode) {
        case M::Greater: return v.i > c.threshold;
        case M::Less: return v.i < c.threshold;
        case M::Equals: return v.i == threshold;
        case M::NotEqual: return v.i != threshold;
        default: return false;
        }
    }
    case AnimatorParameterType::Bool:
        switch (c.mode) {
        case M::If: return v.b;
        case M::IfNot: return !v.b;
        case M::Equals: return v.b == (c.threshold != 0.0f);
        case M::NotEqual: return v.b != (c.threshold != 0.0f);
        default: return false;
        }
    case AnimatorParameterType::Trigger:
        return c.mode == M::IfNot ? !v.b : v.b;
    }
    return false;
}

} // namespace Engine::AnimDetail
