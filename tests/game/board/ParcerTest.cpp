// The level loader: fixture levels, the endless-level mapping through the progress store, and
// malformed level text, which must give no model and exactly one error line naming the place.
#include "game/board/Parcer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Resources.h"
#include "model/Element.h"
#include "game/play/GameController.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// A second generator built from this seed repeats the loader's draws, so the tests can work out
// the expected level beforehand.
constexpr std::uint64_t kSeed = 424242;

// Gives each test its own log, random source, preference store and resource root through the
// runtime. The loader and the selected level number are shared by the whole process, so they are
// reset around every test.
class ParcerTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_.SetEcho(false);
        log_.StartCapture();
        runtime_.log = &log_;
        runtime_.random = &random_;
        runtime_.prefs = &prefs_;
        runtime_.resources = &fixtures_;
        // With no model held, the next read of modelJson loads again and cannot return the level
        // of an earlier test.
        Parcer::Instance().SetModelJson(nullptr);
        GameController::numberLevel = 1;
    }
    void TearDown() override {
        Parcer::Instance().SetModelJson(nullptr);
        GameController::numberLevel = 1;
        // The path stays empty unless a test generated levels, so the fixture directory is never
        // removed.
        if (!generated_.empty()) fs::remove_all(generated_);
    }

    // A root with all 240 levels, each 3 x 1 with its own level_id, for the endless mapping.
    void UseGeneratedLevels(int skip = 0) {
        // The process id keeps test programs that run at the same time out of each other's
        // directories.
        generated_ = fs::temp_directory_path() / ("qm-levels-" + std::to_string(getpid()));
        // A test may call this twice. Clearing the directory first makes sure that a skipped level
        // has no file left from the earlier call.
        fs::remove_all(generated_);
        fs::create_directories(generated_ / "Levels");
        for (int n = 1; n <= Parcer::CountLevels; ++n) {
            // The default skip of 0 matches no level, as the numbers start at 1.
            if (n == skip) continue;
            // The temporary stream closes at the end of the statement, so each file is complete
            // before it can be read. Its level_id equals its number, which lets a test tell which
            // file was loaded.
            std::ofstream(generated_ / "Levels" / ("Level_" + std::to_string(n) + ".json"))
                << R"({"size":{"x":3,"y":1},"level_info":{"pack_id":1,"level_id":)" << n
                << R"(,"isTutorial":false},"solution":[],"board":[]})";
        }
        generatedResources_ = std::make_unique<Engine::Resources>(generated_);
        // Assigning the new object destroys the one from an earlier call, so the runtime must be
        // pointed at the new one.
        runtime_.resources = generatedResources_.get();
    }

    Engine::Log log_;
    Engine::Random random_{kSeed};
    Engine::MemoryPreferenceStore prefs_;
    Engine::Resources fixtures_{fs::path(QM_TESTS_DIR) / "fixtures" / "levels"};
    Engine::Runtime runtime_;
    // Declared after runtime_, and runtime_ after the services it points to; members are destroyed
    // in reverse, so the scope ends while all of these still exist.
    Engine::ScopedRuntime scope_{runtime_};
    fs::path generated_;
    std::unique_ptr<Engine::Resources> generatedResources_;
};

TEST_F(ParcerTest, LoadsEveryMemberInFileOrder) {
    const Parcer::ModelPtr model = Parcer::Instance().LoadModels(1);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->size, (Parcer::Size{5, 4}));
    EXPECT_EQ(model->levelInfo, (Parcer::LevelInfo{1, 1, true}));
    ASSERT_EQ(model->solutions.size(), 1u);
    EXPECT_EQ(model->solutions[0], (Parcer::SolutionObject{2, 0, "right"}));
    const std::vector<Parcer::BlockObject> blocks = {
        {0, 0, "Fire"}, {1, 0, "Fire"}, {2, 0, "Water"}, {3, 0, "Fire"}, {2, 1, "Rock"}};
    EXPECT_EQ(model->blocks, blocks);
    // A good load is silent: no line at Info or above.
    EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Info), 0);
}

TEST_F(ParcerTest, NamesAreMatchedWithoutCaseAndDirectionsAreKeptAsWritten) {
    const Parcer::ModelPtr model = Parcer::Instance().LoadModels(3);
    ASSERT_TRUE(model);
    // The loader accepts any letter case but keeps the spelling of the file; ParseElement turns it
    // into a value when asked.
    EXPECT_EQ(model->blocks[0].type, "fire");
    EXPECT_EQ(model->blocks[1].type, "FIRE");
    EXPECT_EQ(Quillmoor::Model::ParseElement(model->blocks[0].type), Quillmoor::Model::Element::Fire);
    EXPECT_EQ(Quillmoor::Model::ParseElement(model->blocks[1].type), Quillmoor::Model::Element::Fire);
    EXPECT_EQ(Quillmoor::Model::ParseElement(model->blocks[3].type), Quillmoor::Model::Element::Empty)
        << "Empty may be named";
    // "Left" is carried as it is; the direction lookup gives it no step.
    EXPECT_EQ(model->solutions[0].direction, "Left");
    // A direction must be a string, but its content is not checked, so an unknown word does not
    // make the level malformed.
    EXPECT_EQ(model->solutions[2].direction, "sideways");
    EXPECT_EQ(model->levelInfo.pack_id, 2);
}

TEST_F(ParcerTest, AnEmptySolutionHasNoMoves) {
    const Parcer::ModelPtr model = Parcer::Instance().LoadModels(2);
    ASSERT_TRUE(model);
    // An empty solution array is accepted, whereas a missing one is an error in the table further
    // down.
    EXPECT_TRUE(model->solutions.empty());
    EXPECT_EQ(model->blocks.size(), 1u);
}

TEST_F(ParcerTest, EachLoadGivesANewEqualModelAndLeavesTheHeldOne) {
    Parcer& parcer = Parcer::Instance();
    const Parcer::ModelPtr held = parcer.LoadModels(2);
    parcer.SetModelJson(held);
    const Parcer::ModelPtr a = parcer.LoadModels(1);
    const Parcer::ModelPtr b = parcer.LoadModels(1);
    ASSERT_TRUE(a && b);
    // The pointers differ while the contents are equal, so a load does not hand out a shared
    // cached model.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(*a, *b);
    // LoadModels just returns its result; the held model changes through SetModelJson or through a
    // read while nothing is held.
    EXPECT_EQ(parcer.modelJson(), held);
}

TEST_F(ParcerTest, ReadingTheModelLoadsTheSelectedLevelUntilOneIsHeld) {
    Parcer& parcer = Parcer::Instance();
    const Parcer::ModelPtr first = parcer.modelJson();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->levelInfo.level_id, 1) << "numberLevel is 1 at program start";
    EXPECT_EQ(parcer.modelJson(), first) << "held, not loaded again";

    // numberLevel is looked at when nothing is held, so the model has to be dropped before the new
    // number counts.
    parcer.SetModelJson(nullptr);
    GameController::numberLevel = 99;
    EXPECT_FALSE(parcer.modelJson()) << "level 99 has no file";
    GameController::numberLevel = 2;
    const Parcer::ModelPtr second = parcer.modelJson();
    ASSERT_TRUE(second) << "a missing level leaves nothing held, so the next read tries again";
    EXPECT_EQ(second->levelInfo.level_id, 2);
}

TEST_F(ParcerTest, AMissingLevelGivesNoModelAndLogsNothing) {
    // A level without a file is an ordinary answer, not an error, even for zero, negative numbers
    // and INT_MIN.
    for (int level : {0, -1, 4, 239, INT_MIN}) EXPECT_FALSE(Parcer::Instance().LoadModels(level)) << level;
    EXPECT_TRUE(log_.Captured().empty());
    // None of these numbers is above 240, so the endless mapping must not store anything.
    EXPECT_TRUE(prefs_.All().empty());
}

TEST_F(ParcerTest, LargestBoardGridOverAllLevels) {
    // Fixtures: 5 x 4, 3 x 1, 4 x 3 and 8 x 10; with the border columns 8 x 10 gives 10 * 10.
    EXPECT_EQ(Parcer::Instance().GetMaxSizeMatrix(), 100);
    // The search goes over all level numbers, and those without a fixture file are passed over in
    // silence.
    EXPECT_TRUE(log_.Captured().empty());
}

TEST_F(ParcerTest, LevelsAboveTheLastMapOntoOneDrawnLevel) {
    UseGeneratedLevels();
    // This twin generator has to make the same draws in the same order as random_ for the
    // predictions to hold.
    Engine::Random expected(kSeed);
    const int drawn = expected.RangeInclusive(Parcer::EndlessLevelMinRandom, Parcer::CountLevels);

    const Parcer::ModelPtr first = Parcer::Instance().LoadModels(241);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->levelInfo.level_id, drawn);
    // The drawn level is stored, and that is what makes later requests return to it.
    EXPECT_EQ(prefs_.GetInt("endlessLevel", -1), drawn);

    // The number asked for does not matter above 240: 300 gets the level that 241 drew.
    const Parcer::ModelPtr again = Parcer::Instance().LoadModels(300);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->levelInfo.level_id, drawn);
    // Equal next values show that both generators have advanced equally far. The check takes one
    // value from each, so they stay in step for the prediction below.
    EXPECT_EQ(random_.Next(), expected.Next()) << "no second draw";

    // A win resets the value to -1; the next request draws again.
    prefs_.SetInt("endlessLevel", -1);
    const int next = expected.RangeInclusive(Parcer::EndlessLevelMinRandom, Parcer::CountLevels);
    ASSERT_TRUE(Parcer::Instance().LoadModels(9999));
    EXPECT_EQ(prefs_.GetInt("endlessLevel"), next);
}

TEST_F(ParcerTest, TheLastLevelItselfNeverTouchesTheEndlessValue) {
    UseGeneratedLevels();
    const int writes = prefs_.WriteCount();
    // 240 is the last number that is loaded directly; the mapping begins at 241.
    const Parcer::ModelPtr model = Parcer::Instance().LoadModels(240);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->levelInfo.level_id, 240);
    EXPECT_FALSE(prefs_.HasKey("endlessLevel"));
    // The write count also catches a value that was written and then removed, which HasKey would
    // miss.
    EXPECT_EQ(prefs_.WriteCount(), writes);
}

TEST_F(ParcerTest, DrawsCoverTwentyToTheLastLevel) {
    UseGeneratedLevels();
    int low = INT_MAX;
    int high = INT_MIN;
    // There are 221 possible levels, so 3000 draws miss a given end about once in a million seeds;
    // with the fixed seed the outcome is the same on every run.
    for (int i = 0; i < 3000; ++i) {
        // Without this reset every request after the first would reuse the stored level.
        prefs_.SetInt("endlessLevel", -1);
        ASSERT_TRUE(Parcer::Instance().LoadModels(241));
        const int drawn = prefs_.GetInt("endlessLevel");
        low = std::min(low, drawn);
        high = std::max(high, drawn);
    }
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, 240);
}

TEST_F(ParcerTest, AStoredEndlessValueThatIsNoLevelIsDrawnAgain) {
    UseGeneratedLevels();
    // Values just outside 1 to 240 and far outside it. The value -1 is left out because it is the
    // normal mark for no level drawn yet.
    for (int stored : {0, -5, 241, 100000}) {
        prefs_.SetInt("endlessLevel", stored);
        const Parcer::ModelPtr model = Parcer::Instance().LoadModels(241);
        ASSERT_TRUE(model) << stored;
        const int drawn = prefs_.GetInt("endlessLevel");
        EXPECT_GE(drawn, 20);
        EXPECT_LE(drawn, 240);
        EXPECT_EQ(model->levelInfo.level_id, drawn);
        // Taking the lines also empties the capture, so each stored value is held to exactly one
        // warning of its own.
        const auto lines = log_.TakeCaptured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, Engine::LogLevel::Warning);
    }
    // A stored level whose file is missing is no fault of the store: no model, nothing logged.
    UseGeneratedLevels(/*skip=*/77);
    // 77 lies within 1 to 240, so it is kept and not drawn again, although its file was skipped.
    prefs_.SetInt("endlessLevel", 77);
    EXPECT_FALSE(Parcer::Instance().LoadModels(241));
    EXPECT_TRUE(log_.Captured().empty());
}

// Returns a fresh copy for each case to spoil. The cases name entries by index, such as board[3]
// and solution[1], so changing the order or number of entries here changes the expected errors.
Json ValidLevel() {
    return Json::parse(R"({
      "size": {"x": 5, "y": 4},
      "level_info": {"pack_id": 1, "level_id": 7, "isTutorial": false},
      "solution": [{"x": 0, "y": 0, "direction": "right"}, {"x": 1, "y": 1, "direction": "down"}],
      "board": [{"x": 0, "y": 0, "type": "Fire"}, {"x": 1, "y": 0, "type": "Water"},
                {"x": 2, "y": 0, "type": "Fire"}, {"x": 3, "y": 0, "type": "Fire"}]
    })");
}

TEST_F(ParcerTest, MalformedLevelsGiveNoModelAndOneErrorNamingThePlace) {
    struct Case {
        std::function<void(Json&)> spoil;
        std::string error;
    };
    // Each case breaks one thing. 4294967301 is 2^32 + 5 and would become a valid 5 if cut to 32
    // bits, so the range has to be checked before narrowing. 5.0 is refused although it is whole,
    // and 1 does not pass for true. A block at x = -1 is outside the board, while the gestures
    // refused here lie at -2 and 6.
    const Case cases[] = {
        {[](Json& j) { j = Json::array(); }, "level: expected an object, found an array"},
        {[](Json& j) { j.erase("size"); }, "size: missing"},
        {[](Json& j) { j["size"] = "5x4"; }, "size: expected an object, found a string"},
        {[](Json& j) { j["size"].erase("y"); }, "size.y: missing"},
        {[](Json& j) { j["size"]["x"] = "5"; }, "size.x: expected an integer, found a string"},
        {[](Json& j) { j["size"]["x"] = 5.0; }, "size.x: expected an integer, found a float"},
        {[](Json& j) { j["size"]["y"] = true; }, "size.y: expected an integer, found a boolean"},
        {[](Json& j) { j["size"]["x"] = 0; }, "size.x: 0 is outside 1 to 20"},
        {[](Json& j) { j["size"]["y"] = -3; }, "size.y: -3 is outside 1 to 20"},
        {[](Json& j) { j["size"]["y"] = 21; }, "size.y: 21 is outside 1 to 20"},
        {[](Json& j) { j["size"]["x"] = 4294967301u; }, "size.x: 4294967301 is out of range"},
        {[](Json& j) { j["size"]["x"] = -4294967301; }, "size.x: -4294967301 is out of range"},
        {[](Json& j) { j.erase("level_info"); }, "level_info: missing"},
        {[](Json& j) { j["level_info"].erase("isTutorial"); }, "level_info.isTutorial: missing"},
        {[](Json& j) { j["level_info"]["isTutorial"] = 1; },
         "level_info.isTutorial: expected a boolean, found an integer"},
        {[](Json& j) { j["level_info"]["isTutorial"] = "false"; },
         "level_info.isTutorial: expected a boolean, found a string"},
        {[](Json& j) { j["level_info"]["pack_id"] = 1.5; }, "level_info.pack_id: expected an integer, found a float"},
        {[](Json& j) { j["level_info"]["pack_id"] = 0; }, "level_info.pack_id: 0 is below 1"},
        {[](Json& j) { j["level_info"]["level_id"] = nullptr; },
         "level_info.level_id: expected an integer, found null"},
        {[](Json& j) { j.erase("solution"); }, "solution: missing"},
        {[](Json& j) { j["solution"] = Json::object(); }, "solution: expected an array, found an object"},
        {[](Json& j) { j["solution"][1] = 3; }, "solution[1]: expected an object, found an integer"},
        {[](Json& j) { j["solution"][1].erase("direction"); }, "solution[1].direction: missing"},
        {[](Json& j) { j["solution"][0]["direction"] = 2; },
         "solution[0].direction: expected a string, found an integer"},
        {[](Json& j) { j["solution"][1]["y"] = false; }, "solution[1].y: expected an integer, found a boolean"},
        {[](Json& j) { j["solution"][1]["x"] = 6; }, "solution[1]: (6, 1) is outside the 5 x 4 board"},
        {[](Json& j) { j["solution"][1]["x"] = -2; }, "solution[1]: (-2, 1) is outside the 5 x 4 board"},
        {[](Json& j) { j.erase("board"); }, "board: missing"},
        {[](Json& j) { j["board"] = nullptr; }, "board: expected an array, found null"},
        {[](Json& j) { j["board"][3]["type"] = "Fier"; }, "board[3].type: unknown element \"Fier\""},
        {[](Json& j) { j["board"][3]["type"] = ""; }, "board[3].type: unknown element \"\""},
        {[](Json& j) { j["board"][0]["type"] = 3; }, "board[0].type: expected a string, found an integer"},
        {[](Json& j) { j["board"][2]["x"] = 2.5; }, "board[2].x: expected an integer, found a float"},
        {[](Json& j) { j["board"][2]["x"] = "2"; }, "board[2].x: expected an integer, found a string"},
        {[](Json& j) { j["board"][1]["x"] = -1; }, "board[1]: (-1, 0) is outside the 5 x 4 board"},
        {[](Json& j) { j["board"][1]["y"] = 4; }, "board[1]: (1, 4) is outside the 5 x 4 board"},
        {[](Json& j) { j["board"][3]["x"] = 0; }, "board[3]: (0, 0) already holds board[0]"},
        {[](Json& j) {
             // The right values in the right order are still refused, because a block is read by
             // its keys and not by position.
             j["board"][2] = Json::array({2, 0, "Fire"});
         },
         "board[2]: expected an object, found an array"},
    };
    for (const Case& c : cases) {
        Json level = ValidLevel();
        c.spoil(level);
        const std::string text = level.dump();
        SCOPED_TRACE(text);
        EXPECT_FALSE(Parcer::ParseLevel(text, "Levels/Level_7"));
        // Taking the lines clears the capture, so an error of one case cannot be counted in the
        // next.
        const auto lines = log_.TakeCaptured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, Engine::LogLevel::Error);
        // The whole line is compared: the resource name passed in, then the path of the member,
        // then the reason.
        EXPECT_EQ(lines[0].text, "Levels/Level_7: " + c.error);
    }
    // The untouched level must load, which shows that the errors above came from the spoiling.
    EXPECT_TRUE(Parcer::ParseLevel(ValidLevel().dump(), "Levels/Level_7")) << "the unspoilt level is fine";
    EXPECT_TRUE(log_.Captured().empty());
}

TEST_F(ParcerTest, TextThatIsNoJsonNamesWhereItBroke) {
    const std::string valid = ValidLevel().dump();
    // Empty text, cut-off text, text after the end, a number with a leading zero, a byte that is
    // not UTF-8 and a cut-off literal.
    const std::string cases[] = {
        "",   "{", valid.substr(0, valid.size() / 2), valid + " x", "{\"size\": {\"x\": 05}}", "{\"size\": \"\xff\"}",
        "nul"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Parcer::ParseLevel(text, "Levels/Level_7"));
        const auto lines = log_.TakeCaptured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, Engine::LogLevel::Error);
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. The position and the rest of the message come from the JSON library and are left
        // open.
        EXPECT_EQ(lines[0].text.rfind("Levels/Level_7: invalid JSON: parse error at line ", 0), 0u) << lines[0].text;
    }
}

TEST_F(ParcerTest, AMalformedFileFailsItsLoadWithTheResourceName) {
    UseGeneratedLevels();
    // This is valid JSON that also lacks isTutorial, solution and board. Reading stops at the
    // first fault, so level_id is the one member reported.
    std::ofstream(generated_ / "Levels" / "Level_9.json") << R"({"size":{"x":3,"y":1},"level_info":{"pack_id":1}})";
    EXPECT_FALSE(Parcer::Instance().LoadModels(9));
    const auto lines = log_.TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Levels/Level_9: level_info.level_id: missing");
    // The other levels stay loadable, and the largest grid skips the broken one.
    EXPECT_EQ(Parcer::Instance().GetMaxSizeMatrix(), 5);
}

}  // namespace
