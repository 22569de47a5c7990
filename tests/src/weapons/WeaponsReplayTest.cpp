// The executable end to end: a recorded input, replayed with a fixed seed, turns the player to
// an enemy bot (idle: bots have no behaviours of their own) and holds Fire until it dies. The trace shows the fight in order.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int RoundUnderWay = 600;   // frames: the first round has started by then
constexpr int TurnFrames = 10;

int RunGame(const std::string& arguments)
{
    const std::string app = (fs::path(FIVEFOLD_BIN_DIR) / "fivefold").string();
    const int status = std::system(("timeout -k 5 600 \"" + app + "\" " + arguments + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json ReadJson(const fs::path& file)
{
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

class WeaponsReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(FIVEFOLD_BIN_DIR) / "fivefold")) {
            GTEST_SKIP() << "the fivefold executable is not built";
        }
        dir = fs::temp_directory_path() / ("fivefold-weapons-replay-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = " --data-dir \"" + (dir / "data").string() + "\"";
        // One recorded frame gives the header: the names of the input map, in its order.
        const fs::path recording = dir / "header.rec";
        ASSERT_EQ(RunGame("-batchmode --idle-bots --frames 1 --record \"" + recording.string() + "\"" + data), 0);
        std::ifstream in(recording);
        std::string line;
        std::getline(in, line);
        header = line + "\n";
        std::size_t counts[4] = {};
        for (std::size_t section = 0; section < 4 && std::getline(in, line); ++section) {
            header += line + "\n";
            counts[section] = std::stoul(line.substr(line.find(' ') + 1));
            for (std::size_t i = 0; i < counts[section] && std::getline(in, line); ++i) {
                header += line + "\n";
                if (section == 0 && line == "Mouse X") mouseX = static_cast<int>(i);
                if (section == 1 && line == "Fire1") fire = static_cast<int>(i);
            }
        }
        ASSERT_GE(mouseX, 0);
        ASSERT_GE(fire, 0);
        // Frame values: platform axes, touch axes, platform buttons, touch buttons.
        fire += static_cast<int>(counts[0] + counts[2]);
        values = static_cast<int>(counts[0] + counts[1] + counts[2] + counts[3]);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Turns by `mouse` a frame for TurnFrames frames once the round is under way; holds Fire
    // from `fireFrom` (never when negative) to the end.
    fs::path Recording(const char* name, int frames, float mouse, int fireFrom) const
    {
        const fs::path file = dir / name;
        std::ofstream out(file);
        out << header << "frames\n";
        for (int frame = 0; frame < frames; ++frame) {
            for (int v = 0; v < values; ++v) {
                float value = 0.0f;
                if (v == mouseX && frame >= RoundUnderWay && frame < RoundUnderWay + TurnFrames) value = mouse;
                if (v == fire && fireFrom >= 0 && frame >= fireFrom) value = frame == fireFrom ? 3.0f : 1.0f;   // pressed, then held
                out << (v ? " " : "") << value;
            }
            out << "\n";
        }
        return file;
    }
    nlohmann::json Play(const fs::path& recording, int frames, const fs::path& trace = {}) const
    {
        const fs::path state = dir / "state.json";
        fs::remove(state);
        std::string args = "-batchmode --idle-bots --seed 3 --frames " + std::to_string(frames) + " --replay \"" + recording.string() +
                           "\" --state \"" + state.string() + "\"" + data;
        if (!trace.empty()) args += " --trace \"" + trace.string() + "\"";
        EXPECT_EQ(RunGame(args), 0) << args;
        return ReadJson(state);
    }

    fs::path dir;
    std::string data;
    std::string header;
    int mouseX = -1;
    int fire = -1;
    int values = 0;
};

float YawTowards(const nlohmann::json& from, const nlohmann::json& to)
{
    const float dx = to["position"][0].get<float>() - from["position"][0].get<float>();
    const float dz = to["position"][2].get<float>() - from["position"][2].get<float>();
    return std::atan2(dx, dz) * 180.0f / 3.14159265f;
}

float SignedAngle(float from, float to) { return std::remainder(to - from, 360.0f); }

TEST_F(WeaponsReplay, ThePlayerTurnsToAnIdleBotAndShootsItDead)
{
    // How far one unit of Mouse X turns the player, and where everybody stands.
    const int settle = RoundUnderWay + TurnFrames + 10;
    const nlohmann::json before = Play(Recording("still.rec", settle, 0.0f, -1), settle);
    const nlohmann::json turned = Play(Recording("turn.rec", settle, 1.0f, -1), settle);
    ASSERT_TRUE(before.is_object() && turned.is_object());
    const nlohmann::json& player = before["characters"][0];
    ASSERT_EQ(player["actorId"], 0);
    ASSERT_TRUE(player["item"].is_object()) << "the player holds the chosen weapon";
    const float perUnit = SignedAngle(player["yaw"], turned["characters"][0]["yaw"]) / TurnFrames;
    ASSERT_GT(std::abs(perUnit), 0.01f);

    // The enemy that asks for the widest turn (the nearest of them on a tie), so the player
    // really turns.
    const nlohmann::json* target = nullptr;
    float turn = 0.0f;
    float nearest = 1e9f;
    for (const nlohmann::json& c : before["characters"]) {
        if (c["teamId"] == player["teamId"] || !c["alive"].get<bool>()) continue;
        const float angle = SignedAngle(player["yaw"], YawTowards(player, c));
        const float dx = c["position"][0].get<float>() - player["position"][0].get<float>();
        const float dz = c["position"][2].get<float>() - player["position"][2].get<float>();
        const float distance = dx * dx + dz * dz;
        if (!target || std::abs(angle) > std::abs(turn) + 0.1f || (std::abs(angle) > std::abs(turn) - 0.1f && distance < nearest)) {
            target = &c;
            turn = angle;
            nearest = distance;
        }
    }
    ASSERT_NE(target, nullptr);
    ASSERT_GT(std::abs(turn), 1.0f) << "a turn to make";
    ASSERT_LT(std::abs(turn), 45.0f) << "the enemies stand ahead";

    const int frames = settle + 600;   // ten seconds of Fire: enough for any weapon to kill
    const fs::path trace = dir / "trace.jsonl";
    const nlohmann::json after = Play(Recording("fight.rec", frames, turn / (perUnit * TurnFrames), settle), frames, trace);
    ASSERT_TRUE(after.is_object());
    EXPECT_NEAR(SignedAngle(after["characters"][0]["yaw"], YawTowards(player, *target)), 0.0f, 0.5f) << "turned to it";
    int enemiesDead = 0;
    for (const nlohmann::json& c : after["characters"]) {
        enemiesDead += c["teamId"] != player["teamId"] && !c["alive"].get<bool>();
    }
    EXPECT_GE(enemiesDead, 1) << "the bot on the line of fire (or one it covers) died";

    // The fight in order: a hit on a bot, its report on the player, the bot's death, the
    // global death the kill feed shows as a line.
    const std::vector<std::string> expected = {"OnCharacterDamage", "OnCharacterOriginateDamage", "OnCharacterDeath",
                                               "OnCharacterDeathGlobal"};
    std::vector<std::string> seen;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line) && seen.size() < expected.size()) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded() || event["name"] != expected[seen.size()]) continue;
        const nlohmann::json& damage = event["args"][0];
        const bool onVictim = seen.size() != 1 && seen.size() != 3;
        if (damage["attacker"] != "Player") continue;
        if (onVictim && event["scope"] != "Bot") continue;
        if (seen.size() == 1 && event["scope"] != "Player") continue;
        seen.push_back(event["name"]);
    }
    EXPECT_EQ(seen, expected);
}

} // namespace
