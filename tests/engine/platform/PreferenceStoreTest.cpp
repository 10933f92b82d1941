// Both preference stores against the same contract: typed values, read defaults, deletes.
#include <gtest/gtest.h>

#include <filesystem>
#include <climits>
#include <memory>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/SqlitePreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// The test parameter: it decides which store Reopen builds, so the same test body runs once for
// each kind.
enum class Kind { Memory, Sqlite };

// Holds one store behind the common interface, with a captured log around it. Tests write through
// store_, call Reopen and read again, which for the SQLite kind proves that the values reached the
// file.
class PreferenceStoreTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        // The log is capturing and attached to the runtime before Reopen makes the store, so
        // messages from opening are counted too.
        log_.SetEcho(false);
        log_.StartCapture();
        runtime_.log = &log_;
        dir_ = fs::temp_directory_path() / ("qm-prefs-contract-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Reopen();
    }
    void TearDown() override {
        // Closes the store first, so its database is not open while the folder is deleted.
        store_.reset();
        fs::remove_all(dir_);
    }
    // The memory store has nothing outside its object, so it keeps the same instance. The SQLite
    // store is destroyed and opened again from the file, which leaves earlier references to
    // *store_ dangling.
    void Reopen() {
        if (GetParam() == Kind::Memory) {
            if (!store_) store_ = std::make_unique<Engine::MemoryPreferenceStore>();
            return;
        }
        // Without this, the new store would be constructed while the old one still had the file
        // open.
        store_.reset();
        store_ = std::make_unique<Engine::SqlitePreferenceStore>(dir_ / "prefs.sqlite");
    }

    // Members are destroyed in reverse order, so the store and the scope go before the runtime and
    // log they work with.
    Engine::Log log_;
    Engine::Runtime runtime_;
    Engine::ScopedRuntime scope_{runtime_};
    fs::path dir_;
    std::unique_ptr<Engine::PreferenceStore> store_;
};

TEST_P(PreferenceStoreTest, ValuesKeepTheirTypeAndDefaultsApplyOtherwise) {
    Engine::PreferenceStore& s = *store_;
    EXPECT_EQ(s.GetInt("never"), 0);
    EXPECT_EQ(s.GetInt("never", -1), -1);
    EXPECT_EQ(s.GetString("never"), "");
    EXPECT_EQ(s.GetString("never", "d"), "d");
    EXPECT_FALSE(s.HasKey("never"));

    ASSERT_TRUE(s.SetInt("endlessLevel", 0));
    ASSERT_TRUE(s.SetInt("min", INT_MIN));
    ASSERT_TRUE(s.SetInt("max", INT_MAX));
    ASSERT_TRUE(s.SetString("lastRateUs", "638400000000000000"));
    ASSERT_TRUE(s.SetString("empty", ""));
    ASSERT_TRUE(s.SetString("odd key'); DROP TABLE prefs; --", "text with ' and \" and \n"));
    Reopen();
    // A new reference is needed because Reopen may have destroyed the object behind s.
    Engine::PreferenceStore& r = *store_;
    EXPECT_EQ(r.GetInt("endlessLevel", -1), 0) << "a stored 0 is not a missing key";
    EXPECT_EQ(r.GetInt("min"), INT_MIN);
    EXPECT_EQ(r.GetInt("max"), INT_MAX);
    EXPECT_EQ(r.GetString("lastRateUs"), "638400000000000000");
    EXPECT_TRUE(r.HasKey("empty"));
    EXPECT_EQ(r.GetString("empty", "d"), "");
    EXPECT_EQ(r.GetString("odd key'); DROP TABLE prefs; --"), "text with ' and \" and \n");
    // The other type reads as the default.
    EXPECT_EQ(r.GetString("max", "d"), "d");
    EXPECT_EQ(r.GetInt("lastRateUs", 5), 5);

    // Writing text over an integer replaces its type as well, so the integer read below falls back
    // to its default.
    ASSERT_TRUE(r.SetString("max", "now text"));
    EXPECT_EQ(r.GetInt("max", 3), 3);
    EXPECT_EQ(r.GetString("max"), "now text");

    ASSERT_TRUE(r.DeleteKey("min"));
    // Deleting a key that does not exist counts as success.
    ASSERT_TRUE(r.DeleteKey("was never there"));
    EXPECT_FALSE(r.HasKey("min"));
    const auto all = r.All();
    // Six keys were stored and "min" was deleted. Overwriting "max" and reading missing keys added
    // nothing.
    ASSERT_EQ(all.size(), 5u);
    // "empty" sorts before "endlessLevel" because m comes before n.
    EXPECT_EQ(all.front().first, "empty") << "sorted by key";
    ASSERT_TRUE(r.DeleteAll());
    EXPECT_TRUE(r.All().empty());
    EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreTest, ::testing::Values(Kind::Memory, Kind::Sqlite),
                         [](const auto& param) { return param.param == Kind::Memory ? "Memory" : "Sqlite"; });

}  // namespace
