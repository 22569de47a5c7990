#pragma once
// The executable's command line. Unknown options and bad values are refused with one line and
// a pointer to --help; files that cannot be read or written are refused before the run starts;
// nothing on the command line can crash the game.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct Options {
    bool help = false;
    bool batchMode = false;        // -batchmode
    bool noGraphics = false;       // -nographics
    std::int64_t frames = -1;      // --frames N: exit after N frames
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string assetsDir;
    bool validate = false;
    std::string validateDir;
    std::string scene;             // --scene NAME: open this scene instead of the launch scene
    std::string screenshot;        // --screenshot FILE: write the last frame drawn as a PNG
    std::string tracePath;         // --trace FILE: one JSON line per event on the bus
    std::string statePath;         // --state FILE: JSON snapshot of the match at exit
    std::string resultPath;        // --result FILE: JSON record of every match played
    int matches = 0;               // --matches N: exit after the N-th decided match
    std::string recordPath;        // --record FILE: record the input of this run
    std::string replayPath;        // --replay FILE: play a recorded input back
    bool offline = false;          // --offline: report no internet connection
    bool idleBots = false;         // --idle-bots: bots hold their weapons and stand still
    bool online = false;           // --online: report a connection whatever the OS says
    int windowWidth = 0;           // --window WxH: the window's size (0: the default)
    int windowHeight = 0;
    bool fullscreen = false;       // --fullscreen: cover the display
    bool touch = false;            // --touch: play with the touch controls (the mouse is a finger)
    bool autopilot = false;        // --autopilot: the bots' brain plays the local player
    std::string map;               // --map NAME: play only this map (checked against the maps at start)
    std::string weapon;            // --weapon NAME: draw only this weapon (checked at start)
    std::optional<int> skill;      // --skill / --bot-skill: the bots' skill level for this run
    std::optional<double> adsFailRate;     // --ads-fail-rate R: share of ad loads that fail (0..1)
    std::optional<double> adsLoadSeconds;  // --ads-load-seconds S: how long an ad load takes
    std::string programPath;       // argv[0], as invoked: for hints that show a command to run

    bool Headless() const { return batchMode || noGraphics; }
};

// Returns false with `error` set when the arguments cannot be used.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error);
// Checks the files and folders named by `options` before a run starts: the asset folder exists,
// a replay file can be read, and every output file (screenshot, trace, state, result, recording) can be
// written and names neither the replay nor another output. False with `error` set otherwise.
bool CheckPaths(const Options& options, std::string& error);
const char* UsageText();

} // namespace App
