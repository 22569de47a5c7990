/*
 * Loads JSON documents under a root folder as assets, templates and scenes, and keeps the first
 * two in memory by path. A cached load looks in the maps, checks the path, parses the file, lets a
 * DocumentReader build the objects and stores the result. The reader calls back into LoadAssetFor
 * and LoadTemplateFor for the documents it refers to, so the mutex is recursive and m_loading
 * lists what is being read at the moment. Problems go back to the caller as text or through
 * Report, which counts them and passes them to the sink or the log.
 */
#include "engine/data/AssetStore.h"

#include "engine/data/AssetPath.h"
#include "engine/data/DocumentReader.h"
#include "engine/data/JsonFile.h"
#include "engine/data/Quoted.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace Engine {

namespace fs = std::filesystem;

namespace {
// stat follows links, so a link to a regular file counts as one, while a folder or a missing name
// gives false.
bool IsRegularFile(const std::string& file)
{
    struct stat info {};
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string& MainRoot()
{
    static std::string root = "assets";
    return root;
}

// The "type" a document names, or empty.
std::string DocumentTypeOf(const nlohmann::json& doc)
{
    if (doc.is_object()) {
        if (auto it = doc.find("type"); it != doc.end() && it->is_string()) {
            return it->get<std::string>();
        }
    }
    return {};
}

// The end of a problem whose own lines were reported already (by the document that failed).
constexpr const char* FailedToLoad = " failed to load";

// The sizes are compared first, since for a text shorter than the end the subtraction would wrap
// round and substr would throw.
bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A reference of the wrong kind is the referring document's fault: said there, not against the
// file it names (which may be perfectly fine).
std::string WrongKind(std::string_view path, const std::string& type, const char* wanted)
{
    // The article goes by a capital vowel: "AmmoData" gives "an AmmoData", while "GameData" and
    // the lower-case "template" give "a". The emptiness test must come before type[0].
    const char* article = !type.empty() && std::string_view("AEIOU").find(type[0]) != std::string_view::npos ? "an" : "a";
    return fmt::format("{} is {} {}, not {}", Quoted(path), article, type, wanted);
}
} // namespace

// The store sets m_assetPath after the fields are read, so the name is empty until then. In
// "Weapons/Rifle" the slash is at 7 and substr(8) gives "Rifle"; a path without a slash is
// returned whole.
std::string DataAsset::GetName() const
{
    const std::size_t slash = m_assetPath.find_last_of('/');
    return slash == std::string::npos ? m_assetPath : m_assetPath.substr(slash + 1);
}

AssetStore::AssetStore(std::string root) : m_root(std::move(root)) {}
AssetStore::~AssetStore() = default;

AssetStore& AssetStore::Main()
{
    static AssetStore store(MainRoot());
    return store;
}

void AssetStore::SetMainRoot(std::string root)
{
    // Set before Main() is called: if this call is the one that builds the store, it starts with
    // the new root and the comparison below finds nothing to change.
    MainRoot() = root;
    AssetStore& main = Main();
    std::lock_guard lock(main.m_mutex);
    if (main.m_root != root) {
        // Entries cached under the old root would answer for the same paths under the new one, so
        // they all go. This destroys the assets and templates, so pointers handed out earlier must
        // not be used any more.
        main.m_root = std::move(root);
        main.m_assets.clear();
        main.m_templates.clear();
        main.m_otherDocuments.clear();
    }
}

std::string AssetStore::FilePathOf(std::string_view path) const { return m_root + "/" + std::string(path) + ".json"; }

bool AssetStore::Exists(std::string_view path) const
{
    return AssetPathProblem(m_root, path, ".json").empty() && IsRegularFile(FilePathOf(path));
}

std::string AssetStore::PathProblem(std::string_view path, PathKind kind)
{
    switch (kind) {
    case PathKind::Sound:
        return AssetPathProblem({}, path);   // looked up in the sound folders when played
    // A File path carries its own extension, so FilePathOf, which adds ".json", does not fit here.
    // With an empty root the path is taken alone, because joining would put a slash in front and
    // make it absolute.
    case PathKind::File: {
        if (std::string problem = AssetPathProblem(m_root, path); !problem.empty()) {
            return problem;
        }
        return IsRegularFile(m_root.empty() ? std::string(path) : m_root + "/" + std::string(path))
                   ? std::string()
                   : fmt::format("no file {} in the asset folder", Quoted(path));
    }
    case PathKind::Scene: {
        if (path.empty()) {
            return "no scene is named";
        }
        if (std::string problem = AssetPathProblem(m_root, path, ".json"); !problem.empty()) {
            return problem;
        }
        if (!IsRegularFile(FilePathOf(path))) {
            return fmt::format("no scene {} ({})", Quoted(path), Quoted(FilePathOf(path)));
        }
        // Only the head: the scene's own load (or the validator) reads it whole and says why.
        std::string type;
        if (!PeekDocumentType(FilePathOf(path), type)) {
            return fmt::format("the scene {} cannot be read", Quoted(path));
        }
        return type == "Scene" ? std::string() : WrongKind(path, type.empty() ? "document without a type" : type, "a scene");
    }
    }
    return {};
}

void AssetStore::SetErrorSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

// Destroys the assets and templates, so pointers from earlier loads end here. Failures are
// forgotten as well: the next request reads the file again and may report it again. The problem
// count is kept.
void AssetStore::Clear()
{
    std::lock_guard lock(m_mutex);
    m_assets.clear();
    m_templates.clear();
    m_otherDocuments.clear();
}

void AssetStore::Report(const std::string& line)
{
    ++m_problemCount;
    if (m_sink) {
        m_sink(line);
    } else {
        Log::Error("{}", line);
    }
}

// Goes through the single-line Report so that the count is of lines: a document with three errors
// adds 3.
void AssetStore::Report(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        Report(line);
    }
}

bool AssetStore::ParseFile(const std::string& file, nlohmann::json& out)
{
    std::string problem;
    if (!ReadJsonFile(file, out, problem)) {
        Report(problem);
        return false;
    }
    return true;
}

// Returns the asset, or null with the reason in problem. Errors inside the document are reported
// here; a problem with the path, the kind of document or the expected type is left to the caller,
// who knows where the reference stands.
const DataAsset* AssetStore::LoadAssetFor(std::string_view path, const TypeInfo* expected, std::string& problem)
{
    std::lock_guard lock(m_mutex);
    // Catches a cycle while it is being read: if A refers to B and B back to A, the request for A
    // made by B's reader ends here. That is an error in B, so B fails and then A does too.
    if (m_loading.count(path)) {
        problem = "asset " + Quoted(path) + " refers back to itself";
        return nullptr;
    }
    if (m_otherDocuments.count(path)) {
        problem = Quoted(path) + " is a template or scene, not a data asset";
        return nullptr;
    }
    if (auto it = m_assets.find(path); it != m_assets.end()) {
        // A null entry is an earlier failure whose lines were reported then, so the file is not
        // read again.
        if (!it->second) {
            problem = "asset " + Quoted(path) + FailedToLoad;
            return nullptr;
        }
        if (expected) {
            const TypeInfo* actual = TypeRegistry::Get().TypeOf(*it->second);
            if (!actual || !actual->IsA(*expected)) {
                problem = "asset " + Quoted(path) + " is not a " + expected->GetName();
                return nullptr;
            }
        }
        return it->second.get();
    }
    if (problem = AssetPathProblem(m_root, path, ".json"); !problem.empty()) {
        return nullptr;   // never opened, so never cached
    }
    const std::string file = FilePathOf(path);
    if (!IsRegularFile(file)) {
        problem = "no asset " + Quoted(path) + " (" + Quoted(file) + ")";
        return nullptr;
    }
    const std::string key(path);
    nlohmann::json doc;
    if (!ParseFile(file, doc)) {
        m_assets[key] = nullptr;
        problem = "asset " + Quoted(key) + FailedToLoad;
        return nullptr;
    }
    // Kept out of m_assets because the file itself may be fine as what it is. A later request for
    // it as an asset is answered from m_otherDocuments without opening it.
    if (const std::string type = DocumentTypeOf(doc); type == "Template" || type == "Scene") {
        m_otherDocuments.insert(key);
        problem = WrongKind(path, type == "Template" ? "template" : "scene", "a data asset");
        return nullptr;
    }
    m_loading.insert(key);
    std::unique_ptr<DataAsset> asset;
    {
        DocumentReader reader(*this, file);
        // The expected type is checked at the reference; the document is read as what it says.
        asset = reader.ReadAsset(doc, nullptr);
        Report(reader.GetErrors());
    }
    m_loading.erase(key);
    if (asset) {
        asset->m_assetPath = key;
    }
    const DataAsset* result = asset.get();
    // Stored before the expected type is checked: a caller asking for the wrong type gets null,
    // yet the asset stays for those asking for the right one. result remains valid, because moving
    // a unique_ptr does not move the object it owns.
    m_assets[key] = std::move(asset);
    if (!result) {
        problem = "asset " + Quoted(key) + FailedToLoad;
        return nullptr;
    }
    if (expected) {
        const TypeInfo* actual = TypeRegistry::Get().TypeOf(*result);
        if (!actual || !actual->IsA(*expected)) {
            problem = "asset " + Quoted(key) + " is not a " + expected->GetName();
            return nullptr;
        }
    }
    return result;
}

const DataAsset* AssetStore::LoadAsset(std::string_view path, const TypeInfo* expected)
{
    std::lock_guard lock(m_mutex);
    // Taken before the load, which may add an entry itself. Null for a path that had an entry
    // beforehand is returned without another report.
    const bool known = m_assets.count(path) > 0;
    std::string problem;
    const DataAsset* asset = LoadAssetFor(path, expected, problem);
    if (!asset && !known) {
        ReportReferenceProblem(path, problem);
    }
    return asset;
}

void AssetStore::ReportReferenceProblem(std::string_view path, const std::string& problem)
{
    if (!problem.empty() && !EndsWith(problem, FailedToLoad)) {
        Report(Abbreviated(FilePathOf(path)) + "#: " + problem);
    }
}

std::vector<const DataAsset*> AssetStore::LoadAllAssets(std::string_view folder, const TypeInfo* expected)
{
    std::lock_guard lock(m_mutex);
    std::vector<const DataAsset*> out;
    std::string dir(folder);
    // "Maps/" and "Maps" must give the same keys, as "Maps//Arena" would be cached apart from
    // "Maps/Arena".
    while (!dir.empty() && dir.back() == '/') {
        dir.pop_back();
    }
    std::error_code ec;
    const fs::path base = fs::path(m_root) / dir;
    if ((!dir.empty() && !AssetPathProblem(m_root, dir).empty()) || !fs::is_directory(base, ec)) {
        return out;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    // directory_iterator gives the files in no fixed order; sorting makes the result the same on
    // each machine.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = dir.empty() ? name : dir + "/" + name;
        // Each file is read once: as an asset, or found to be a template or scene kept beside
        // the assets (remembered, and passed over without a word).
        const bool known = m_assets.count(path) > 0;
        std::string problem;
        // Loaded with no expected type, since an asset of another type in the folder is not a
        // problem here: the test further down just leaves it out.
        const DataAsset* asset = LoadAssetFor(path, nullptr, problem);
        if (!asset) {
            if (!known && !m_otherDocuments.count(path)) {
                ReportReferenceProblem(path, problem);
            }
            continue;
        }
        const TypeInfo* actual = TypeRegistry::Get().TypeOf(*asset);
        if (!expected || (actual && actual->IsA(*expected))) {
            out.push_back(asset);
        }
    }
    return out;
}

const Template* AssetStore::LoadTemplateFor(std::string_view path, std::string& problem)
{
    std::lock_guard lock(m_mutex);
    // The prefix keeps templates and assets apart in m_loading, which they share, so a template
    // "X" being read does not look like an asset "X" being read.
    const std::string key = "template:" + std::string(path);
    if (m_loading.count(key)) {
        problem = "template " + Quoted(path) + " contains itself";
        return nullptr;
    }
    if (auto it = m_templates.find(path); it != m_templates.end()) {
        if (!it->second) {
            problem = "template " + Quoted(path) + FailedToLoad;
        }
        return it->second.get();
    }
    if (problem = AssetPathProblem(m_root, path, ".json"); !problem.empty()) {
        return nullptr;
    }
    const std::string file = FilePathOf(path);
    if (!IsRegularFile(file)) {
        problem = "no template " + Quoted(path) + " (" + Quoted(file) + ")";
        return nullptr;
    }
    nlohmann::json doc;
    if (!ParseFile(file, doc)) {
        m_templates[std::string(path)] = nullptr;
        problem = "template " + Quoted(path) + FailedToLoad;
        return nullptr;
    }
    // A document without a type passes this test; ReadTemplate then refuses it with an error of
    // its own, and the failure is cached. A document of another kind is turned away here and
    // leaves no entry.
    if (const std::string type = DocumentTypeOf(doc); !type.empty() && type != "Template") {
        problem = WrongKind(path, type == "Scene" ? "scene" : type, "a template");
        return nullptr;
    }
    m_loading.insert(key);
    std::unique_ptr<Template> result;
    {
        DocumentReader reader(*this, file);
        if (std::unique_ptr<SceneObject> root = reader.ReadTemplate(doc)) {
            result = std::make_unique<Template>(std::string(path), std::move(root));
        }
        Report(reader.GetErrors());
    }
    m_loading.erase(key);
    const Template* t = result.get();
    m_templates[std::string(path)] = std::move(result);
    if (!t) {
        problem = "template " + Quoted(path) + FailedToLoad;
    }
    return t;
}

const Template* AssetStore::LoadTemplate(std::string_view path)
{
    std::string problem;
    std::lock_guard lock(m_mutex);
    const bool known = m_templates.count(path) > 0;
    const Template* t = LoadTemplateFor(path, problem);
    if (!t && !known && !EndsWith(problem, FailedToLoad)) {
        Report(Abbreviated(FilePathOf(path)) + "#: " + problem);
    }
    return t;
}

bool AssetStore::ReadScene(std::string_view path, std::vector<std::unique_ptr<SceneObject>>& roots)
{
    const std::string file = FilePathOf(path);
    if (std::string problem = AssetPathProblem(m_root, path, ".json"); !problem.empty()) {
        Report(Abbreviated(file) + "#: " + problem);
        return false;
    }
    if (!IsRegularFile(file)) {
        Report(Abbreviated(file) + "#: no such scene");
        return false;
    }
    nlohmann::json doc;
    if (!ParseFile(file, doc)) {
        return false;
    }
    // The reader works on this store, so the assets and templates a scene names are cached and
    // outlast the scene.
    DocumentReader reader(*this, file);
    const bool ok = reader.ReadScene(doc, roots);
    Report(reader.GetErrors());
    return ok;
}

} // namespace Engine
