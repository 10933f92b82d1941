// The game killed outright right after a win keeps the win: every progress write is committed as
// it is made. A child process plays and wins on a real store file and kills itself.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/SqlitePreferenceStore.h"
#include "game/progress/LoadSaveManager.h"
#include "tests/support/BoardFixture.h"

using namespace QmTest;

namespace {

// Forks a child that wins a level on a store file and raises SIGKILL on itself; the parent waits,
// checks how the child ended, then opens the same file in a new fixture. TempDir is made before
// the fork and removed by the parent alone, because the child ends by a signal or _exit and runs
// no destructor of it. Exit codes 3 and 4 tell a play-through that went wrong from a kill that did
// not take.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char pattern[] = "/tmp/qm-kill-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~TempDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

[[noreturn]] void PlayWinAndDie(const std::filesystem::path& file) {
    {
        BoardFixture f;
        f.host.SetPrefs(std::make_unique<Engine::SqlitePreferenceStore>(file));
        Quillmoor::Scenario::Script s;
        s.levels[7] = LevelFromRows({"01", "10", "10"}, {{0, 2, QmTest::D::Right}});
        s.startLevel = 7;
        f.StartScript(s);
        if (!f.Swipe(0, 2, "right") || !f.Still() ||
            f.controller().OpenDialogs() != std::vector<std::string>{"WinDialog"})
            _exit(3);
        // SIGKILL cannot be caught, so no destructor, exit handler or late flush runs: the file
        // holds just what was written before this line.
        std::raise(SIGKILL);
    }
    _exit(4);
}

}  // namespace

TEST(KillAfterWin, TheWinTheStarsAndTheUnlockSurviveASigkill) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const auto file = Engine::SqlitePreferenceStore::FileIn(dir.path);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) PlayWinAndDie(file);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with status "
                                     << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    // Started again on the same store.
    BoardFixture again;
    // Opened only after the child is gone, so no SQLite connection crosses the fork.
    again.host.SetPrefs(std::make_unique<Engine::SqlitePreferenceStore>(file));
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    EXPECT_EQ(store.maxOpenLevel(), 8);
    EXPECT_EQ(store.GetStarsLevel(7), 3);
    EXPECT_EQ(again.host.prefs().GetInt("lastOpenLevel"), 8);
    EXPECT_EQ(again.host.prefs().GetInt("endlessLevel"), -1);
}
