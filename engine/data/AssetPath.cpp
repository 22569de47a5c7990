#include "engine/data/AssetPath.h"

#include "engine/data/Quoted.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace Engine {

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

// The file's real path (links followed), or empty when it cannot be resolved.
std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// Lexically inside, but a symbolic link on the way may still lead out.
bool ResolvesInside(const std::string& root, const std::string& file)
{
    // Every path of a store is checked against the same root: resolve it once per thread.
    thread_local std::string lastRoot;
    thread_local std::string realRoot;
    if (root != lastRoot || realRoot.empty()) {
        realRoot = RealPath(root);
        lastRoot = realRoot.empty() ? std::string() : root;
        if (realRoot.empty()) {
            return false;
        }
    }
    const std::string realFile = RealPath(file);
    if (realFile.empty() || realFile.compare(0, realRoot.size(), realRoot) != 0) {
        return false;
    }
    // The root itself, or a path below it ("/assets2" is not below "/assets").
    return realFile.size() == realRoot.size() || realRoot.back() == '/' || realFile[realRoot.size()] == '/';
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
    const std::string rootText(root);
    std::string file = rootText.empty() || rootText.back() == '/' ? rootText : rootText + '/';
    file.append(path).append(suffix);
    struct stat info {};
    if (stat(file.c_str(), &info) == 0 && !ResolvesInside(rootText, file)) {
        return fmt::format("the path {} leads out of the asset folder through a symbolic link", Quoted(path));
    }
    return {};
}

} // namespace Engine
