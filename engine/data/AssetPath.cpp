#include "engine/data/AssetPath.h"

#include "engine/data/Quoted.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace Engine {

namespace fs = std::filesystem;

namespace {
bool HasParentStep(std::string_view path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (path.substr(start, slash - start) == "..") {
            return true;
        }
        start = slash + 1;
    }
    return false;
}

// Lexically inside, but a symbolic link on the way may still lead out.
bool ResolvesInside(const fs::path& root, const fs::path& file)
{
    std::error_code ec;
    // Every path of a store is checked against the same root: resolve it once per thread.
    thread_local fs::path lastRoot;
    thread_local fs::path realRoot;
    if (root != lastRoot || realRoot.empty()) {
        realRoot = fs::weakly_canonical(root, ec);
        lastRoot = ec ? fs::path() : root;
        if (ec) {
            realRoot.clear();
            return false;
        }
    }
    const fs::path realFile = fs::weakly_canonical(file, ec);
    if (ec) {
        return false;
    }
    const fs::path relative = realFile.lexically_relative(realRoot);
    return !relative.empty() && *relative.begin() != "..";
}
} // namespace

std::string AssetPathProblem(std::string_view root, std::string_view path, std::string_view suffix)
{
    if (path.empty()) {
        return "an empty path";
    }
    if (path.find('\0') != std::string_view::npos) {
        return fmt::format("the path {} holds a NUL byte", Quoted(path));
    }
    if (path.find('\\') != std::string_view::npos) {
        return fmt::format("the path {} holds a '\\'; folders are separated by '/'", Quoted(path));
    }
    if (path.front() == '/') {
        return fmt::format("the path {} is absolute; paths are relative to the asset folder", Quoted(path));
    }
    if (HasParentStep(path)) {
        return fmt::format("the path {} steps out with '..'; paths stay inside the asset folder", Quoted(path));
    }
    const fs::path rootPath{std::string(root)};
    const fs::path file = rootPath / (std::string(path) + std::string(suffix));
    std::error_code ec;
    if (fs::exists(file, ec) && !ResolvesInside(rootPath, file)) {
        return fmt::format("the path {} leads out of the asset folder through a symbolic link", Quoted(path));
    }
    return {};
}

} // namespace Engine
