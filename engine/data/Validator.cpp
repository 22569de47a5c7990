#include "engine/data/Validator.h"

#include "engine/data/AssetStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>

namespace Engine {

namespace fs = std::filesystem;

std::vector<std::string> ValidateAssets(const std::string& folder)
{
    std::set<std::string> problems;
    AssetStore store(folder);
    store.SetErrorSink([&](const std::string& line) { problems.insert(line); });

    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return {folder + "#: not a folder"};
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, folder, ec).replace_extension().generic_string();
        nlohmann::json doc;
        if (!store.ParseFile(file.string(), doc)) {
            continue;
        }
        const std::string type = doc.is_object() && doc.contains("type") && doc["type"].is_string()
                                     ? doc["type"].get<std::string>()
                                     : std::string();
        if (type == "Template") {
            store.LoadTemplate(relative);
        } else if (type == "Scene") {
            std::vector<std::unique_ptr<SceneObject>> roots;
            store.ReadScene(relative, roots);
        } else if (const DataAsset* asset = store.LoadAsset(relative)) {
            if (const TypeInfo* info = TypeRegistry::Get().TypeOf(*asset)) {
                std::vector<std::string> found;
                info->RunSemanticChecks(*asset, found);
                for (const std::string& problem : found) {
                    problems.insert(file.string() + "#: " + problem);
                }
            }
        }
    }
    return {problems.begin(), problems.end()};
}

} // namespace Engine
