// Auto-shooting end to end: a headless run replays a recording that only turns the player (no
// fire input at all). The player turns away before the round, so nothing is under the crosshair
// when the weapon arrives, and back once the round is under way; the bots fight, and on this seed
// an enemy crosses the standing player's crosshair later in the round. With auto-shooting saved
// on the player fires then; saved off, never.
#include "src/game/SaveManager.h"

#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int Seed = 13;           // an enemy comes under the still player's crosshair in this run
constexpr int RoundStart = 330;    // the weapon selection arms the player (first round)
constexpr int TurnBack = 420;      // the replay turns the player back to where it faced
constexpr int Frames = 1800;

int RunGame(const std::string& arguments)
{
    const fs::path app = fs::path(FIVEFOLD_BIN_DIR) / "fivefold";
    const std::string command = "timeout -k 5 600 \"" + app.string() + "\" " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AutoShootingReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(FIVEFOLD_BIN_DIR) / "fivefold")) {
            GTEST_SKIP() << "the fivefold executable is not built";
        }
        dir = fs::temp_directory_path() / ("fivefold-autoshoot-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string DataDir(const char* name) const { return (dir / name).string(); }

    // The recording: the header of a one-frame recording (the input map's names), then frames
    // where only "Mouse X" moves: 600 units away from frame 40, the same back from TurnBack.
    fs::path WriteRecording() const
    {
        const fs::path recording = dir / "turn.rec";
        EXPECT_EQ(RunGame("-batchmode --idle-bots --frames 1 --record \"" + recording.string() + "\" --data-dir \"" + DataDir("rec") + "\""), 0);
        std::ifstream in(recording);
        std::string header, line;
        std::size_t mouseX = std::string::npos;
        std::size_t values = 0;
        for (std::size_t index = 0; std::getline(in, line) && line != "frames";) {
            header += line + "\n";
            if (line.rfind("platform-", 0) == 0 || line.rfind("touch-", 0) == 0 || line.rfind("fivefold-", 0) == 0) {
                continue;   // a section's count line
            }
            if (line == "Mouse X" && mouseX == std::string::npos) {
                mouseX = index;   // the first axis section is the platform's
            }
            ++index;
            values = index;
        }
        EXPECT_NE(mouseX, std::string::npos) << "the input map has a Mouse X axis";
        std::ofstream out(recording, std::ios::trunc);
        out << header << "frames\n";
        for (int frame = 0; frame < Frames; ++frame) {
            const int turn = (frame >= 40 && frame < 100) ? 10 : (frame >= TurnBack && frame < TurnBack + 60) ? -10 : 0;
            for (std::size_t v = 0; v < values; ++v) {
                out << (v ? " " : "") << (v == mouseX ? turn : 0);
            }
            out << "\n";
        }
        return recording;
    }

    struct Shots {
        int beforeTurnBack = 0;   // the player's trigger pulls and hits while armed and turned away
        int afterTurnBack = 0;
    };
    Shots Play(const fs::path& recording, bool autoShootingSaved, const char* name) const
    {
        fs::create_directories(DataDir(name));
        Engine::PreferenceStore& prefs = Engine::PreferenceStore::Instance();
        EXPECT_TRUE(prefs.Open(DataDir(name)));
        Game::SaveManager::SetAutoshootingSaved(autoShootingSaved);
        prefs.Close();
        const fs::path trace = dir / (std::string(name) + ".jsonl");
        EXPECT_EQ(RunGame("-batchmode -nographics --seed " + std::to_string(Seed) + " --frames " + std::to_string(Frames) +
                      " --replay \"" + recording.string() + "\" --trace \"" + trace.string() + "\" --data-dir \"" +
                      DataDir(name) + "\""),
                  0);
        Shots shots;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const auto e = nlohmann::json::parse(line, nullptr, false);
            const std::string event = e.value("name", "");
            const bool pull = event == "OnCharacterAbilityActive" && e.value("scope", "") == "Player" &&
                              e["args"][0].value("type", "") == "Use" && e["args"][1] == true;
            const bool hit = event == "OnCharacterDamage" && e["args"][0].value("attacker", "") == "Player";
            if (pull || hit) {
                const int frame = e["frame"];
                EXPECT_GE(frame, RoundStart) << "nothing to fire with before the round: " << line;
                ++(frame < TurnBack ? shots.beforeTurnBack : shots.afterTurnBack);
            }
        }
        return shots;
    }

    fs::path dir;
};

} // namespace

TEST_F(AutoShootingReplay, TurningTowardsAnIdleEnemyFiresOnlyWhileAutoShootingIsSavedOn)
{
    const fs::path recording = WriteRecording();
    const Shots on = Play(recording, true, "on");
    EXPECT_EQ(on.beforeTurnBack, 0) << "armed, but turned away from every enemy";
    EXPECT_GT(on.afterTurnBack, 0) << "turned back, the crosshair rests on an enemy and the player fires";
    const Shots off = Play(recording, false, "off");
    EXPECT_EQ(off.beforeTurnBack + off.afterTurnBack, 0);
}
