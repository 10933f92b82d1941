// One preference write against a bare SQLite upsert committed the same way (WAL,
// synchronous=FULL, autocommit) in the same run; the store should cost at most 1.2 times as much.
// Also: opening the store and reading every progress key, as the game does at start-up.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/progress/LoadSaveManager.h"

namespace fs = std::filesystem;

namespace {

// QM_BENCH_DIR chooses the disk (fsync cost differs between tmpfs and a real disk).
fs::path BenchDir(const char* name) {
    const char* env = std::getenv("QM_BENCH_DIR");
    fs::path dir = fs::path(env != nullptr ? env : fs::temp_directory_path().string()) /
                   (std::string("qm-bench-") + name + "-" + std::to_string(getpid()));
    // The library may call a benchmark several times in one process to find its iteration count,
    // and the name is then the same. Clearing it first gives every call an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Rewrites a single key with a growing number, so each write carries a new value. The inner block
// closes the store before its folder is removed.
void StoreWrite(benchmark::State& state) {
    const fs::path dir = BenchDir("store");
    {
        Engine::SqlitePreferenceStore store(dir / "prefs.sqlite");
        int i = 0;
        for (auto _ : state) {
            if (!store.SetInt("maxOpenLevel", ++i)) state.SkipWithError("write failed");
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(StoreWrite)->Unit(benchmark::kMicrosecond);

void BareSqliteUpsert(benchmark::State& state) {
    const fs::path dir = BenchDir("bare");
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir / "bare.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    // Prepared once, outside the timing, so the loop measures binding, stepping and the commit but
    // not SQL parsing. The first step inserts the row; each later one finds the key and updates
    // it.
    sqlite3_prepare_v2(
        db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1,
        &upsert, nullptr);
    int i = 0;
    for (auto _ : state) {
        // SQLITE_STATIC tells SQLite not to copy the text, which is allowed because a string
        // literal outlives the statement.
        sqlite3_bind_text(upsert, 1, "maxOpenLevel", -1, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, ++i);
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError("upsert failed");
        // A stepped statement must be reset before the next iteration can bind new values to it.
        sqlite3_reset(upsert);
    }
    // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while a prepared statement
    // is still open.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    fs::remove_all(dir);
}
BENCHMARK(BareSqliteUpsert)->Unit(benchmark::kMicrosecond);

// Works in two parts: an untimed block fills one file through LoadSaveManager and closes it, then
// each timed iteration opens that file afresh and reads the keys back.
void OpenAndReadEveryKey(benchmark::State& state) {
    const fs::path dir = BenchDir("startup");
    const fs::path file = dir / "prefs.sqlite";
    Engine::Log log;
    log.SetEcho(false);
    Engine::Runtime runtime;
    runtime.log = &log;
    Engine::ScopedRuntime scope(runtime);
    {
        // A player deep into the game: every key written, stars on every level.
        Engine::SqlitePreferenceStore store(file);
        runtime.prefs = &store;
        LoadSaveManager& progress = LoadSaveManager::GetInstance();
        // Stars cycle 2, 3, 1 from level 1 on, so every level has a stored value between 1 and 3.
        for (int n = 1; n <= LoadSaveManager::CountLevels; ++n) progress.SetStarsLevel(n, 1 + n % 3);
        progress.SetMaxOpenLevel(240);
        progress.SetLastOpenLevel(200);
        progress.SetLastRateUs("638400000000000000");
        progress.SetLastTimeVideo("638400000000000000");
        using Setter = void (LoadSaveManager::*)(int);
        // These setters share the signature void(int), so one loop can store 1 through each; the
        // two that take strings are called on their own above.
        for (Setter set :
             {&LoadSaveManager::SetIsEndless, &LoadSaveManager::SetEndlessLevel,
              &LoadSaveManager::SetNumberEndlessLevel, &LoadSaveManager::SetCompletedLevelsEndlessMode,
              &LoadSaveManager::SetStartLevelEndlessMode, &LoadSaveManager::SetIdMapEndlessMode,
              &LoadSaveManager::SetIsSounds, &LoadSaveManager::SetIsRateUs, &LoadSaveManager::SetCurrentVideos,
              &LoadSaveManager::SetCountRestart, &LoadSaveManager::SetCountLose, &LoadSaveManager::SetIsTutorialHint}) {
            (progress.*set)(1);
        }
    }
    for (auto _ : state) {
        // Built inside the loop on purpose: each iteration pays for opening the store and, at its
        // end, for closing it.
        Engine::SqlitePreferenceStore store(file);
        // Must come before any read, since the pointer does not yet lead to this iteration's
        // store.
        runtime.prefs = &store;
        LoadSaveManager& progress = LoadSaveManager::GetInstance();
        long sum = progress.maxOpenLevel() + progress.lastOpenLevel() + progress.isEndless() + progress.EndlessLevel() +
                   progress.NumberEndlessLevel() + progress.CompletedLevelsEndlessMode() +
                   progress.StartLevelEndlessMode() + progress.IdMapEndlessMode() + progress.isSounds() +
                   progress.isRateUs() + progress.currentVideos() + progress.countRestart() + progress.countLose() +
                   progress.isTutorialHint();
        // Only the remainders, at most 6 each for positive ticks, go into the sum: the reads still
        // count towards the result without adding huge numbers.
        sum += static_cast<long>(progress.lastRateUsTicks() % 7 + progress.lastTimeVideoTicks() % 7);
        for (int n = 1; n <= LoadSaveManager::CountLevels; ++n) sum += progress.GetStarsLevel(n);
        benchmark::DoNotOptimize(sum);
        // The store is destroyed as this iteration ends, so the runtime lets go of it first and is
        // not left pointing at a dead object.
        runtime.prefs = nullptr;
    }
    fs::remove_all(dir);
}
BENCHMARK(OpenAndReadEveryKey)->Unit(benchmark::kMicrosecond);

}  // namespace
