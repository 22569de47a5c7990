/*
 * Walks a folder for .json files, loads each by its "type" through one AssetStore and gathers the
 * messages. Problems arrive by two routes, the store's error sink and direct inserts here, and
 * meet in one set, which sorts them and drops repeats. A file that fails the path check or the
 * parse is skipped, and the run goes on with the next.
 */
#include "engine/data/Validator.h"

#include "engine/data/AssetPath.h"
#include "engine/data/AssetStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>

namespace Engine {

namespace fs = std::filesystem;

std::vector<std::string> ValidateAssets(const std::string& folder)
{
    // Declared before the store, whose sink refers to it, so it outlives the store.
    std::set<std::string> problems;
    AssetStore store(folder);
    store.SetErrorSink([&](const std::string& line) { problems.insert(line); });

    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return {folder + "#: not a folder"};
    }
    std::vector<fs::path> files;
    // The error-code forms throughout: an unreadable sub-folder is a reported line, not an exception.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json") {
            files.push_back(it->path());
        }
    }
    if (ec) {
        problems.insert(folder + "#: cannot list the folder: " + ec.message());
        ec.clear();
    }
    // Directory iteration has no defined order; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // With folder "assets", "assets/Maps/Harbour.json" becomes "Maps/Harbour", the form the
        // store's loaders take.
        const std::string relative = fs::relative(file, folder, ec).replace_extension().generic_string();
        // A file linked in from outside the folder is refused unread, as the game would.
        if (const std::string problem = AssetPathProblem(folder, relative, ".json"); !problem.empty()) {
            problems.insert(file.string() + "#: " + problem);
            continue;
        }
        nlohmann::json doc;
        if (!store.ParseFile(file.string(), doc)) {
            continue;
        }
        // A missing or non-string type gives an empty string, which sends the file down the data
        // asset branch.
        const std::string type = doc.is_object() && doc.contains("type") && doc["type"].is_string()
                                     ? doc["type"].get<std::string>()
                                     : std::string();
        if (type == "Template") {
            store.LoadTemplate(relative);
        } else if (type == "Scene") {
            // The objects are discarded after reading; the errors reported on the way are what
            // counts.
            std::vector<std::unique_ptr<SceneObject>> roots;
            store.ReadScene(relative, roots);
        } else if (const DataAsset* asset = store.LoadAsset(relative)) {
            if (const TypeInfo* info = TypeRegistry::Get().TypeOf(*asset)) {
                std::vector<std::string> found;
                info->RunSemanticChecks(*asset, store, found);
                for (const std::string& problem : found) {
                    // A problem may start with the JSON pointer it is about ("/m_Buttons/2/m_Name: ...").
                    problems.insert(file.string() + (problem.rfind('/', 0) == 0 ? "#" : "#: ") + problem);
                }
            }
        }
    }
    return {problems.begin(), problems.end()};
}

} // namespace Engine
