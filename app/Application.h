#pragma once
// Application: builds the engine around one World, opens the launch scene and runs frames until
// asked to stop (window closed, --frames reached).
#include "CommandLine.h"

#include <string>
#include <vector>

namespace App {

// Returns the process exit code.
int Run(const Options& options, const std::vector<std::string>& arguments);

} // namespace App
