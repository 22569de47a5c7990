/*
 * Turns the command line into one of four outcomes: an error message, the usage text, an asset
 * check or a run of the application. Parsing fills the options that the later branches read, and
 * help is tested before validation, so help wins when both are set. A bad command line or a failed
 * path check exits with 2, problems found in the assets with 1.
 */
#include "Application.h"
#include "CommandLine.h"
#include "GameSetup.h"

#include "engine/data/Validator.h"

#include <cstdio>
#include <string>
#include <vector>

#ifndef FIVEFOLD_ASSETS_DIR
#define FIVEFOLD_ASSETS_DIR "assets"
#endif

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    App::Options options;
    std::string error;
    if (!App::ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "fivefold: %s\ntry --help\n", error.c_str());
        return 2;
    }
    options.programPath = argc > 0 && argv[0] && *argv[0] ? argv[0] : "fivefold";
    if (options.help) {
        std::fputs(App::UsageText(), stdout);
        return 0;
    }
    if (options.validate) {
        App::RegisterAllTypes();
        // The first directory that is set wins: the one given for validation, then the general
        // assets directory, then the build's default.
        const std::string dir = !options.validateDir.empty() ? options.validateDir
                                : !options.assetsDir.empty() ? options.assetsDir
                                                             : FIVEFOLD_ASSETS_DIR;
        const std::vector<std::string> problems = Engine::ValidateAssets(dir);
        for (const std::string& p : problems) {
            std::fprintf(stderr, "%s\n", p.c_str());
        }
        if (problems.empty()) {
            std::printf("%s: every asset, template and scene loads\n", dir.c_str());
            return 0;
        }
        std::fprintf(stderr, "%zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
        return 1;
    }
    if (!App::CheckPaths(options, error)) {
        std::fprintf(stderr, "fivefold: %s\n", error.c_str());
        return 2;
    }
    return App::Run(options, args);
}
