#pragma once
// Builds a document from the values a parser meets in order: a scalar, or a container's opening
// and closing, goes where the open containers say.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class JsonTreeBuilder {
public:
    using json = nlohmann::json;

    explicit JsonTreeBuilder(json& root) : m_root(root) {}

    void Put(json&& value) { Place(std::move(value)); }
    void Open(json&& container) { m_open.push_back(Place(std::move(container))); }
    void Close() { m_open.pop_back(); }
    // The next value is this member of the innermost object. False when the object has the key
    // already: the value is then kept nowhere, and the first stays.
    bool Key(std::string_view key)
    {
        // Found before a member is made: a repeated key costs no allocation, a new one is put
        // where the search ended.
        auto& members = m_open.back()->get_ref<json::object_t&>();
        const auto at = members.lower_bound(key);
        if (at != members.end() && at->first == key) {
            m_slot = &m_ignored;
            return false;
        }
        m_slot = &members.emplace_hint(at, std::string(key), nullptr)->second;
        return true;
    }
    bool Done() const { return m_open.empty(); }
    bool InArray() const { return m_open.back()->is_array(); }

private:
    // Containers on the stack stay put: nothing is added to their parent while they are open.
    json* Place(json&& value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        json& parent = *m_open.back();
        if (parent.is_array()) {
            auto& array = parent.get_ref<json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }

    json& m_root;
    std::vector<json*> m_open;   // innermost last
    json* m_slot = nullptr;      // the member the next value fills
    json m_ignored;              // a repeated key's value
};

} // namespace Engine
