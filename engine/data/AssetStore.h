#pragma once
// AssetStore: the build's authored data, read by path from a root folder (assets/).
//
//   const GameData* data = AssetStore::Main().Load<GameData>("GameData");       // assets/GameData.json
//   std::vector<const MapData*> maps = AssetStore::Main().LoadAll<MapData>("Maps/");  // file-name order
//   const Template* bot = AssetStore::Main().LoadTemplate("Characters/Bot");
//
// Assets and templates are loaded once and kept for the life of the store; a document that fails
// to load is reported once (one line per problem, "<file>#<pointer>: <message>") and reads as
// null afterwards. Thread-safe: the loading thread reads through the same store.
//
// Every path stays inside the root (engine/data/AssetPath.h): "../x", "/etc/x", backslashes and links
// leading out are refused without opening anything. A document file may be at most
// MaxDocumentBytes (16 MiB, engine/data/JsonFile.h), and a key given twice in one object refuses it.
#include "engine/data/DataAsset.h"
#include "engine/data/Template.h"
#include "engine/data/TypeRegistry.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AssetStore {
public:
    explicit AssetStore(std::string root);
    ~AssetStore();

    static AssetStore& Main();
    static void SetMainRoot(std::string root);   // before first use of Main(); default "assets"

    const std::string& GetRoot() const { return m_root; }
    std::string FilePathOf(std::string_view path) const;   // "<root>/<path>.json"
    bool Exists(std::string_view path) const;

    template <typename T>
    const T* Load(std::string_view path)
    {
        return dynamic_cast<const T*>(LoadAsset(path, TypeRegistry::Get().Of<T>()));
    }
    template <typename T>
    std::vector<const T*> LoadAll(std::string_view folder)
    {
        std::vector<const T*> out;
        for (const DataAsset* a : LoadAllAssets(folder, TypeRegistry::Get().Of<T>())) {
            if (auto* typed = dynamic_cast<const T*>(a)) {
                out.push_back(typed);
            }
        }
        return out;
    }
    const DataAsset* LoadAsset(std::string_view path, const TypeInfo* expected = nullptr);
    std::vector<const DataAsset*> LoadAllAssets(std::string_view folder, const TypeInfo* expected);
    const Template* LoadTemplate(std::string_view path);

    // Reads a scene document afresh (scenes are not cached). On failure reports and returns false.
    bool ReadScene(std::string_view path, std::vector<std::unique_ptr<SceneObject>>& roots);

    // Where problems go (default: the log, as errors).
    void SetErrorSink(std::function<void(const std::string&)> sink);
    // Problem lines reported since the store was made: a run that had any did not load whole.
    std::size_t ProblemCount() const { return m_problemCount.load(); }
    void Clear();

    // Used by documents that reference others: load, or say why not in `problem`.
    const DataAsset* LoadAssetFor(std::string_view path, const TypeInfo* expected, std::string& problem);
    const Template* LoadTemplateFor(std::string_view path, std::string& problem);

    // Why a string field's `path` cannot name what `kind` asks for (empty when it can).
    std::string PathProblem(std::string_view path, PathKind kind);

    // Parses a file; on failure reports "<file>#<pointer>: <problem>" and returns false.
    bool ParseFile(const std::string& file, nlohmann::json& out);

private:
    void Report(const std::vector<std::string>& lines);
    void Report(const std::string& line);
    // Says a problem of LoadAssetFor against the file named, unless the document said its own.
    void ReportReferenceProblem(std::string_view path, const std::string& problem);

    std::string m_root;
    mutable std::recursive_mutex m_mutex;
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> m_assets;     // null: failed
    std::map<std::string, std::unique_ptr<Template>, std::less<>> m_templates;   // null: failed
    std::set<std::string, std::less<>> m_loading;                                 // cycle guard
    std::set<std::string, std::less<>> m_otherDocuments;                          // templates, scenes
    std::function<void(const std::string&)> m_sink;
    std::atomic<std::size_t> m_problemCount{0};
};

} // namespace Engine
