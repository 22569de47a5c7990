#pragma once
// Template: an authored object hierarchy that is cloned into the world (characters, items,
// props). Its root is a prototype: never live, never created; World::Instantiate copies it.
#include "engine/core/SceneObject.h"

#include <memory>
#include <string>

namespace Engine {

class Template {
public:
    Template(std::string path, std::unique_ptr<SceneObject> root) : m_path(std::move(path)), m_root(std::move(root)) {}
    const std::string& GetPath() const { return m_path; }
    const SceneObject& GetRoot() const { return *m_root; }

private:
    std::string m_path;
    std::unique_ptr<SceneObject> m_root;
};

// A field that names a template: {"template": "Characters/Bot"}.
class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(const Template* t) : m_template(t) {}
    const Template* GetTemplate() const { return m_template; }
    const SceneObject* Get() const { return m_template ? &m_template->GetRoot() : nullptr; }
    explicit operator bool() const { return m_template != nullptr; }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;

private:
    const Template* m_template = nullptr;
};

} // namespace Engine
