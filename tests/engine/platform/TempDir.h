/*
 * Gives the platform tests whole-file reads and writes that keep bytes unchanged, next to the
 * shared TempDir.
 */
#pragma once
// Files and folders for the platform tests.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Engine::Testing {

using TempDir = TestSupport::TempDir;

inline std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace Engine::Testing
