/*
 * Answers questions about the command line, either the process's own or one passed in. The short
 * overloads fetch the process's line or argument list and forward to the others, which hold all
 * the logic.
 */
#include "src/services/CommandLineUtils.h"

#include "engine/platform/Device.h"

namespace Services {

namespace {

std::string Trimmed(const std::string& text)
{
    constexpr const char* Space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(Space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(Space) - first + 1);
}

// The part must not be empty: it would be found at the same place forever. GetArgumentList
// therefore skips this call for an empty prefix.
std::string WithoutEvery(std::string text, const std::string& part)
{
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
    return text;
}

} // namespace

bool CommandLineUtils::IsHeadlessMode()
{
    return IsHeadlessMode(Engine::Device::CommandLine());
}

bool CommandLineUtils::IsHeadlessMode(const std::string& commandLine)
{
    return commandLine.find("-batchmode") != std::string::npos && commandLine.find("-nographics") != std::string::npos;
}

std::vector<std::pair<std::string, std::string>> CommandLineUtils::GetArgumentList(const std::string& prefix)
{
    return GetArgumentList(Engine::Device::CommandLineArguments(), prefix);
}

std::vector<std::pair<std::string, std::string>> CommandLineUtils::GetArgumentList(const Arguments& arguments,
                                                                                  const std::string& prefix)
{
    std::vector<std::pair<std::string, std::string>> found;
    // Comparing i + 1 keeps the next argument in range and also copes with an empty list, where
    // size() - 1 would wrap.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string argument = Trimmed(arguments[i]);
        // Searching backwards from position 0 can only match at the start. With prefix "--bot-",
        // the list "--bot-a", "--bot-b", "1" gives ("a", "--bot-b") and ("b", "1").
        if (argument.rfind(prefix, 0) == 0) {
            found.emplace_back(prefix.empty() ? argument : WithoutEvery(argument, prefix), arguments[i + 1]);
        }
    }
    return found;
}

bool CommandLineUtils::TryGetArg(const std::string& argName, std::string& argValue)
{
    return TryGetArg(Engine::Device::CommandLineArguments(), argName, argValue);
}

bool CommandLineUtils::TryGetArg(const Arguments& arguments, const std::string& argName, std::string& argValue)
{
    argValue.clear();
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        // Compared exactly, without the trimming that GetArgumentList does.
        if (arguments[i] == argName) {
            argValue = arguments[i + 1];
            return true;
        }
    }
    return false;
}

} // namespace Services
