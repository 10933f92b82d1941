// The progress store's keys, read defaults and write rules, on an in-memory preference store.
#include "game/progress/LoadSaveManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/MemoryPreferenceStore.h"

namespace {

// Runs the progress store on a preference store in memory, new for each test, and looks at it from
// both sides: values put in by key are read through the getters, and values written through the
// setters are read back by key. The manager is a single instance that outlives the tests, so it is
// the scoped Runtime that points it at this test's log and preferences. Log capture is on from the
// start because one test counts warnings.
class LoadSaveManagerTest : public ::testing::Test {
protected:
    // Runs after the members are built, so store_ is taken before the log and preferences are set
    // in runtime_. No getter or setter may be called earlier than this.
    void SetUp() override {
        log_.SetEcho(false);
        log_.StartCapture();
        runtime_.log = &log_;
        runtime_.prefs = &prefs_;
    }

    Engine::Log log_;
    Engine::MemoryPreferenceStore prefs_;
    Engine::Runtime runtime_;
    // Must stay below runtime_, log_ and prefs_: members are destroyed in reverse order, so the
    // scope ends while everything it points to still exists.
    Engine::ScopedRuntime scope_{runtime_};
    LoadSaveManager& store_ = LoadSaveManager::GetInstance();
};

TEST_F(LoadSaveManagerTest, FreshInstallDefaults) {
    EXPECT_EQ(&LoadSaveManager::GetInstance(), &store_);
    EXPECT_EQ(store_.maxOpenLevel(), 1);
    EXPECT_EQ(store_.lastOpenLevel(), 0);
    EXPECT_EQ(store_.GetStarsLevel(1), 0);
    EXPECT_EQ(store_.GetStarsLevel(240), 0);
    // -1 means no endless level, because 0 is a value that can be stored and read back.
    EXPECT_EQ(store_.EndlessLevel(), -1);
    // The endless numbers go on after level 240, the last one.
    EXPECT_EQ(store_.NumberEndlessLevel(), 241);
    EXPECT_EQ(store_.CompletedLevelsEndlessMode(), 0);
    EXPECT_EQ(store_.IdMapEndlessMode(), 8);
    EXPECT_EQ(store_.isSounds(), 0);
    for (int value : {store_.isEndless(), store_.StartLevelEndlessMode(), store_.isRateUs(), store_.currentVideos(),
                      store_.countRestart(), store_.countLose(), store_.isTutorialHint()}) {
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(store_.lastRateUs(), "");
    EXPECT_EQ(store_.lastTimeVideo(), "");
    EXPECT_EQ(store_.lastRateUsTicks(), 0);
    // The getters work out their defaults on each read and do not store them, so a key stays
    // missing until something is really saved.
    EXPECT_TRUE(prefs_.All().empty()) << "reading writes nothing";
}

// Each row stores a raw value under its key and reads it through the matching getter, so the rules
// hold for files holding odd values too.
TEST_F(LoadSaveManagerTest, ReadRulesOfStoredValues) {
    struct Case {
        const char* key;
        int stored;
        std::function<int()> read;
        int expected;
    };
    LoadSaveManager& s = store_;
    // lastOpenLevel gives one less than stored, kept within 0 and 240: 241 reads as 240, 500 also
    // as 240, and -3 as 0. maxOpenLevel, numberEndlessLevel and idMapEndlessMode replace zero and
    // negatives with 1, 241 and 8. A negative completedLevelsEndlessMode becomes 0, while
    // startLevelEndlessMode comes back unchanged even at -5, so its users have to check the range
    // themselves.
    const Case cases[] = {
        {"lastOpenLevel", 1, [&] { return s.lastOpenLevel(); }, 0},
        {"lastOpenLevel", 240, [&] { return s.lastOpenLevel(); }, 239},
        {"lastOpenLevel", 241, [&] { return s.lastOpenLevel(); }, 240},
        {"lastOpenLevel", 500, [&] { return s.lastOpenLevel(); }, 240},
        {"lastOpenLevel", 0, [&] { return s.lastOpenLevel(); }, 0},
        {"lastOpenLevel", -3, [&] { return s.lastOpenLevel(); }, 0},
        {"maxOpenLevel", -4, [&] { return s.maxOpenLevel(); }, 1},
        {"maxOpenLevel", 0, [&] { return s.maxOpenLevel(); }, 1},
        {"maxOpenLevel", 17, [&] { return s.maxOpenLevel(); }, 17},
        {"numberEndlessLevel", -2, [&] { return s.NumberEndlessLevel(); }, 241},
        {"numberEndlessLevel", 0, [&] { return s.NumberEndlessLevel(); }, 241},
        {"numberEndlessLevel", 250, [&] { return s.NumberEndlessLevel(); }, 250},
        {"completedLevelsEndlessMode", -1, [&] { return s.CompletedLevelsEndlessMode(); }, 0},
        {"completedLevelsEndlessMode", 3, [&] { return s.CompletedLevelsEndlessMode(); }, 3},
        {"idMapEndlessMode", -7, [&] { return s.IdMapEndlessMode(); }, 8},
        {"idMapEndlessMode", 0, [&] { return s.IdMapEndlessMode(); }, 8},
        {"idMapEndlessMode", 2, [&] { return s.IdMapEndlessMode(); }, 2},
        {"endlessLevel", 0, [&] { return s.EndlessLevel(); }, 0},
        {"endlessLevel", 33, [&] { return s.EndlessLevel(); }, 33},
        {"startLevelEndlessMode", -5, [&] { return s.StartLevelEndlessMode(); }, -5},
        {"starsLevel_7", 2, [&] { return s.GetStarsLevel(7); }, 2},
        {"starsLevel_120", 3, [&] { return s.GetStarsLevel(120); }, 3},
    };
    for (const Case& c : cases) {
        // Starts each row from an empty store, so a key left by an earlier row cannot affect the
        // result.
        prefs_.DeleteAll();
        prefs_.SetInt(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.key << " stored " << c.stored;
    }
}

// The setters for the highest level and the stars compare with what the getter returns, not with
// the raw value, and write only when the new value is greater.
TEST_F(LoadSaveManagerTest, GrowOnlyWrites) {
    prefs_.SetInt("maxOpenLevel", 12);
    store_.SetMaxOpenLevel(10);
    store_.SetMaxOpenLevel(12);
    EXPECT_EQ(prefs_.GetInt("maxOpenLevel"), 12);
    store_.SetMaxOpenLevel(13);
    EXPECT_EQ(prefs_.GetInt("maxOpenLevel"), 13);

    prefs_.DeleteAll();
    // Taken after DeleteAll, so the clearing itself cannot shift the count. It also catches a
    // write that stores an unchanged value, which looking up keys could miss.
    const int writes = prefs_.WriteCount();
    store_.SetMaxOpenLevel(1);
    EXPECT_FALSE(prefs_.HasKey("maxOpenLevel")) << "1 on a fresh install writes nothing";
    // A missing star count reads as 0, so 0 is not greater and no key appears.
    store_.SetStarsLevel(5, 0);
    EXPECT_FALSE(prefs_.HasKey("starsLevel_5"));
    EXPECT_EQ(prefs_.WriteCount(), writes);
    // A stored negative counts as missing: 1 is then not greater than what reads back.
    prefs_.SetInt("maxOpenLevel", -3);
    store_.SetMaxOpenLevel(1);
    EXPECT_EQ(prefs_.GetInt("maxOpenLevel"), -3);
    store_.SetMaxOpenLevel(2);
    EXPECT_EQ(prefs_.GetInt("maxOpenLevel"), 2);

    // The same pair of checks for stars: 3 stands against 2, and 1 gives way to 2.
    prefs_.SetInt("starsLevel_5", 3);
    store_.SetStarsLevel(5, 2);
    EXPECT_EQ(store_.GetStarsLevel(5), 3);
    prefs_.SetInt("starsLevel_5", 1);
    store_.SetStarsLevel(5, 2);
    EXPECT_EQ(store_.GetStarsLevel(5), 2);
    EXPECT_EQ(LoadSaveManager::StarsKey(120), "starsLevel_120");
}

// These setters store what they are given without comparing or limiting it. Writing 241 and then
// -1 shows that a lower value replaces a higher one.
TEST_F(LoadSaveManagerTest, PlainWritesStoreUnderTheirKeys) {
    struct Case {
        const char* key;
        std::function<void(int)> write;
    };
    LoadSaveManager& s = store_;
    const Case cases[] = {
        {"lastOpenLevel", [&](int v) { s.SetLastOpenLevel(v); }},
        {"isEndless", [&](int v) { s.SetIsEndless(v); }},
        {"endlessLevel", [&](int v) { s.SetEndlessLevel(v); }},
        {"numberEndlessLevel", [&](int v) { s.SetNumberEndlessLevel(v); }},
        {"completedLevelsEndlessMode", [&](int v) { s.SetCompletedLevelsEndlessMode(v); }},
        {"startLevelEndlessMode", [&](int v) { s.SetStartLevelEndlessMode(v); }},
        {"idMapEndlessMode", [&](int v) { s.SetIdMapEndlessMode(v); }},
        {"isSounds", [&](int v) { s.SetIsSounds(v); }},
        {"isRateUs", [&](int v) { s.SetIsRateUs(v); }},
        {"currentVideos", [&](int v) { s.SetCurrentVideos(v); }},
        {"countRestart", [&](int v) { s.SetCountRestart(v); }},
        {"countLose", [&](int v) { s.SetCountLose(v); }},
        {"isTutorialHint", [&](int v) { s.SetIsTutorialHint(v); }},
    };
    for (const Case& c : cases) {
        prefs_.DeleteAll();
        c.write(241);
        // Exactly one key after the write: the setter touches its own key and no other.
        EXPECT_EQ(prefs_.All().size(), 1u) << c.key;
        EXPECT_EQ(prefs_.GetInt(c.key), 241) << c.key;
        c.write(-1);
        // The fallback of 99 tells a stored -1 from a key that is missing.
        EXPECT_EQ(prefs_.GetInt(c.key, 99), -1) << c.key << ": plain writes may lower";
    }
    // Tick counts are kept as text because they do not fit a 32-bit int. The two values differ by
    // 1 on purpose: doubles of this size lie 128 apart, so a conversion that went through a double
    // would lose the final 1.
    store_.SetLastRateUs("638400000000000000");
    store_.SetLastTimeVideo("638400000000000001");
    EXPECT_EQ(prefs_.GetString("lastRateUs"), "638400000000000000");
    EXPECT_EQ(prefs_.GetString("lastTimeVideo"), "638400000000000001");
    EXPECT_EQ(store_.lastRateUsTicks(), 638400000000000000);
    EXPECT_EQ(store_.lastTimeVideoTicks(), 638400000000000001);
}

// The whole text has to be a number: a trailing letter, a fraction and even a leading space are
// refused. Only the conversion to ticks warns; storing the text and reading it back do not.
TEST_F(LoadSaveManagerTest, ATickStringThatIsNoNumberReadsAsZeroWithAWarning) {
    for (const char* text : {"yesterday", "12a", "1.5", " 7"}) {
        store_.SetLastTimeVideo(text);
        EXPECT_EQ(store_.lastTimeVideo(), text) << "the text itself reads back as stored";
        EXPECT_EQ(store_.lastTimeVideoTicks(), 0) << text;
        // Takes the lines out of the log on each pass, so that every text must produce its own
        // single warning.
        const auto lines = log_.TakeCaptured();
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_EQ(lines[0].level, Engine::LogLevel::Warning);
        EXPECT_NE(lines[0].text.find("lastTimeVideo"), std::string::npos) << lines[0].text;
    }
    // An int under a key read as text counts as missing, and a missing value is no damage, so this
    // path gives 0 without a warning.
    prefs_.SetInt("lastRateUs", 5);
    EXPECT_EQ(store_.lastRateUsTicks(), 0) << "a value of the other type reads as never written";
    EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Warning), 0);
}

// With nothing stored, the number comes from the installed source, 300 here, and falls back to 241
// without one.
TEST_F(LoadSaveManagerTest, EndlessStartLevelComesFromTheEndlessSettings) {
    LoadSaveManager::SetStartLevelForEndlessModeSource([] { return 300; });
    EXPECT_EQ(store_.NumberEndlessLevel(), 300);
    // The source is static and would outlast this test, so it has to be taken out again or later
    // tests would see 300.
    LoadSaveManager::SetStartLevelForEndlessModeSource({});
    EXPECT_EQ(store_.NumberEndlessLevel(), 241);
}

}  // namespace
