// A hostile probe of the settings file, run by hand (not a test: it takes minutes):
//
//   settings_save_probe concurrent ROUNDS FOLDER
//       Each round starts two instances on one data folder at the same moment; each loads the
//       settings as the game does at start-up and saves twice.
//   settings_save_probe kill ROUNDS FOLDER
//       Each round starts one instance that saves over and over and kills it with SIGKILL after
//       a random time of up to 20 ms.
//
// After every round a fresh store loads the folder the way the next start of the game would. The
// round is intact when that load logs no error, moves nothing aside and finds one whole save: the
// coins and the payload written by the same save. The counts go to standard output.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/settings/settings_store.hpp"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

// Big enough to take a while to write, and of a length that differs from save to save, as the
// game's own saves do.
std::string payloadFor(int coins) {
    std::string payload = "save " + std::to_string(coins) + ":";
    payload.resize(64 * 1024 + static_cast<std::size_t>(coins % 97) * 331,
                   static_cast<char>('a' + coins % 26));
    return payload;
}

void writeSave(SettingsStore& store, int coins) {
    store.setInt("Coins", coins);
    store.setString("payload", payloadFor(coins));
}

struct Check {
    bool intact = false;
    int coins = 0;
};

// What the next start of the game would find.
Check checkFolder(const fs::path& folder) {
    engine::ScopedLogCapture log;
    const SettingsStore store(folder);
    Check check;
    check.coins = store.getInt("Coins", -1);
    check.intact = log.sink().count(engine::LogSeverity::Error) == 0 && check.coins >= 0 &&
                   store.getString("payload") == payloadFor(check.coins);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            check.intact = false;
        }
    }
    return check;
}

std::size_t leftovers(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().find(".tmp") != std::string::npos ? 1 : 0;
    }
    return count;
}

void freshFolder(const fs::path& folder, int coins) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    SettingsStore store(folder);
    writeSave(store, coins);
    if (!store.save()) {
        std::fprintf(stderr, "cannot set up %s\n", folder.c_str());
        std::exit(1);
    }
}

int runConcurrent(int rounds, const fs::path& base) {
    int intact = 0;
    int failedSaves = 0;
    for (int round = 0; round < rounds; ++round) {
        const fs::path folder = base / "concurrent";
        freshFolder(folder, 100);
        int gate[2];
        if (::pipe(gate) != 0) {
            std::perror("pipe");
            return 1;
        }
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            children[k] = ::fork();
            if (children[k] == 0) {
                ::close(gate[1]);
                char go = 0;
                // Both start when the parent closes the gate.
                (void)::read(gate[0], &go, 1);
                engine::Log::clearSinks();
                SettingsStore store(folder);
                bool saved = true;
                for (int save = 0; save < 2; ++save) {
                    writeSave(store, 1000 + k * 10 + save);
                    saved = store.save() && saved;
                }
                ::_exit(saved ? 0 : 1);
            }
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            failedSaves += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
        }
        intact += checkFolder(folder).intact ? 1 : 0;
    }
    std::printf(
        "two instances saving at once: %d of %d rounds intact, %d of %d instances had a "
        "save fail\n",
        intact, rounds, failedSaves, 2 * rounds);
    return intact == rounds ? 0 : 1;
}

int runKill(int rounds, const fs::path& base) {
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delay(0, 20000);
    int intact = 0;
    int newer = 0;
    std::size_t leftBehind = 0;
    for (int round = 0; round < rounds; ++round) {
        const fs::path folder = base / "kill";
        freshFolder(folder, 1);
        const pid_t child = ::fork();
        if (child == 0) {
            engine::Log::clearSinks();
            SettingsStore store(folder);
            for (int coins = 2;; ++coins) {
                writeSave(store, coins);
                (void)store.save();
            }
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const Check check = checkFolder(folder);
        intact += check.intact ? 1 : 0;
        newer += check.intact && check.coins > 1 ? 1 : 0;
        // The load above is the next start: it clears what a killed save left behind.
        leftBehind += leftovers(folder);
    }
    std::printf(
        "killed while saving: %d of %d rounds intact (%d with a save of the killed "
        "instance), %zu temporary files left after the next start\n",
        intact, rounds, newer, leftBehind);
    return intact == rounds ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 0;
    const std::string_view count = argc == 4 ? argv[2] : "";
    const auto parsed = std::from_chars(count.data(), count.data() + count.size(), rounds);
    if (argc != 4 || parsed.ec != std::errc() || rounds <= 0) {
        std::fprintf(stderr, "usage: %s concurrent|kill ROUNDS FOLDER\n", argv[0]);
        return 2;
    }
    const std::string_view mode = argv[1];
    const fs::path base = argv[3];
    fs::create_directories(base);
    if (mode == "concurrent") {
        return runConcurrent(rounds, base);
    }
    if (mode == "kill") {
        return runKill(rounds, base);
    }
    std::fprintf(stderr, "usage: %s concurrent|kill ROUNDS FOLDER\n", argv[0]);
    return 2;
}
