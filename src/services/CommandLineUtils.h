#pragma once
// CommandLineUtils: reads the process command line for start-up and debug code.
//
//   if (CommandLineUtils::IsHeadlessMode()) ...              // -batchmode and -nographics
//   std::string map;
//   if (CommandLineUtils::TryGetArg("-map", map)) ...         // "-map Courtyard"
//   for (auto& [name, value] : CommandLineUtils::GetArgumentList("--bot-")) ...   // "--bot-count 4"
//
// The overloads with an argument list read that list instead of the process's (tests, tools).
#include <string>
#include <utility>
#include <vector>

namespace Services {

class CommandLineUtils {
public:
    using Arguments = std::vector<std::string>;

    static bool IsHeadlessMode();
    static bool IsHeadlessMode(const std::string& commandLine);

    // For each argument (trimmed) starting with `prefix` that has a next argument: (the argument
    // with every occurrence of `prefix` removed, the next argument). Values are examined too.
    static std::vector<std::pair<std::string, std::string>> GetArgumentList(const std::string& prefix);
    static std::vector<std::pair<std::string, std::string>> GetArgumentList(const Arguments& arguments,
                                                                           const std::string& prefix);

    // The argument after the first one equal to `argName`; false (and `argValue` empty) when
    // there is none or nothing follows it.
    static bool TryGetArg(const std::string& argName, std::string& argValue);
    static bool TryGetArg(const Arguments& arguments, const std::string& argName, std::string& argValue);
};

} // namespace Services
