// Controller files: what a good one reads as, and that every fault is one error naming the
// resource and the place.
#include "engine/anim/AnimatorController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>

#include "engine/backend/headless/HeadlessHost.h"

namespace {

using namespace Engine;

// Feeds controller texts to the parser and checks the result by index lookups and by sampling
// clips over time. The good text serves the reading and sampling tests, while the fault table
// builds its texts with With, which swaps one section of a small valid controller. The last tests
// go through LoadAnimatorController instead, with real files under a temporary assets root, a
// headless host that captures the log, and a cache that must be cleared between tests.
constexpr const char* kGood = R"({
  "triggers": ["go", "idle"],
  "bools": {"calm": false},
  "default": "Idle",
  "states": {
    "Idle": {"clip": "Breath", "loop": true},
    "Go": {"clip": "Go"},
    "Gone": {"clip": "Go", "ignoreAnyState": true}
  },
  "transitions": [
    {"from": "any", "to": "Go", "trigger": "go"},
    {"from": "Go", "to": "Idle", "exitTime": true},
    {"from": "Idle", "to": "Gone", "when": {"calm": true}}
  ],
  "clips": {
    "Breath": {"length": 2, "scale": [[0, 1, 1], [1, 2, 3, 4]], "position": [[0, 1, 2]]},
    "Go": {"alpha": [[0, 1], [0.5, 0]], "frames": [[0, "A"], [0.25, "B"]], "events": [[0.75, "Done"]]}
  }
})";

TEST(AnimatorControllerTest, ReadsStatesTransitionsAndClips) {
    std::string error;
    auto c = ParseAnimatorController(kGood, "Animators/Test", &error);
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(c->name, "Animators/Test");
    EXPECT_EQ(c->triggers, (std::vector<std::string>{"go", "idle"}));
    ASSERT_EQ(c->bools.size(), 1u);
    // The default state is kept as an index into states, not as a name.
    EXPECT_EQ(c->states[static_cast<std::size_t>(c->defaultState)].name, "Idle");
    const AnimatorState& idle = c->states[static_cast<std::size_t>(c->FindState("Idle"))];
    EXPECT_TRUE(idle.loop);
    EXPECT_TRUE(c->states[static_cast<std::size_t>(c->FindState("Gone"))].ignoreAnyState);
    // An unknown name gives -1, so an index must be checked before it is used on the list.
    EXPECT_EQ(c->FindState("Nowhere"), -1);

    ASSERT_EQ(c->transitions.size(), 3u);
    // In a transition's source, -1 stands for "any" and not for a state that was not found.
    EXPECT_EQ(c->transitions[0].from, -1);
    EXPECT_EQ(c->transitions[0].trigger, c->FindTrigger("go"));
    EXPECT_TRUE(c->transitions[1].exitTime);
    ASSERT_EQ(c->transitions[2].conditions.size(), 1u);
    // The condition keeps the value the bool must have; here calm must be true, while it starts as
    // false.
    EXPECT_TRUE(c->transitions[2].conditions[0].value);

    const AnimationClip& breath = c->ClipOf(c->FindState("Idle"));
    EXPECT_FLOAT_EQ(breath.length, 2);
    // z of a scale key defaults to 1, of a position key to 0.
    EXPECT_EQ(breath.scale[0].value, (Vec3{1, 1, 1}));
    EXPECT_EQ(breath.scale[1].value, (Vec3{2, 3, 4}));
    EXPECT_EQ(breath.position[0].value, (Vec3{1, 2, 0}));
    // Without a length, the clip ends at its last key or event.
    EXPECT_FLOAT_EQ(c->ClipOf(c->FindState("Go")).length, 0.75f);
    EXPECT_TRUE(c->ClipOf(c->FindState("Go")).EndsWith("Done"));
}

TEST(AnimatorControllerTest, SamplesLinearlyAndFramesInSteps) {
    auto c = ParseAnimatorController(kGood, "Animators/Test");
    ASSERT_NE(c, nullptr);
    const AnimationClip& go = c->ClipOf(c->FindState("Go"));
    const AnimationClip& breath = c->ClipOf(c->FindState("Idle"));
    struct Case {
        float t;
        float alpha;
        const char* frame;
        float scaleY;
    };
    // At 0.125, a quarter of the way from alpha 1 at 0 to alpha 0 at 0.5, alpha is 0.75. Scale y
    // goes from 1 to 3 within one second, so it is 1 + 0.125 * 2 = 1.25. Frames do not blend: "A"
    // holds until exactly 0.25, where "B" begins. After the last key, as at 1.5, its value stays.
    for (const Case& k : {Case{0, 1, "A", 1}, Case{0.125f, 0.75f, "A", 1.25f}, Case{0.25f, 0.5f, "B", 1.5f},
                          Case{0.5f, 0, "B", 2}, Case{1.5f, 0, "B", 3}}) {
        SCOPED_TRACE(k.t);
        EXPECT_FLOAT_EQ(go.AlphaAt(k.t), k.alpha);
        EXPECT_EQ(go.FrameAt(k.t), k.frame);
        EXPECT_FLOAT_EQ(breath.ScaleAt(k.t).y, k.scaleY);
    }
    // Tracks a clip lacks have neutral values and no frame.
    EXPECT_EQ(go.FrameAt(0).empty(), false);
    EXPECT_TRUE(breath.FrameAt(0).empty());
}

// A small valid controller with one part replaced, to name the faults one at a time.
std::string With(const std::string& states, const std::string& transitions, const std::string& clips,
                 const std::string& extra = "") {
    // The extra text goes in before "states", so it has to bring its own trailing comma. The
    // declared trigger is "go" and the default state is "A", which the states passed in must
    // contain unless that is the fault under test.
    return R"({"triggers": ["go"], "default": "A", )" + extra + R"("states": )" + states + R"(, "transitions": )" +
           transitions + R"(, "clips": )" + clips + "}";
}
// Both states play the clip "c", so a replacement for the clips has to define it, or the unknown
// clip becomes a second fault.
const std::string kStates = R"({"A": {"clip": "c", "loop": true}, "B": {"clip": "c"}})";
const std::string kClips = R"({"c": {"length": 1, "scale": [[0, 1, 1]]}})";

TEST(AnimatorControllerTest, BadDataNamesResourceAndPlace) {
    struct Case {
        const char* what;
        std::string json;
        const char* error;
    };
    // Each text is meant to hold a single fault, so that the message can be compared exactly.
    // Places are written as a path of members and indexes: clips.c.scale[1][0] is the time of the
    // second scale key. An empty message means only that some error is wanted.
    const Case cases[] = {
        {"bad JSON", R"({"states": )", "Animators/Bad: parse error at line 1, column 12"},
        {"not an object", "[1]", "Animators/Bad: top level: expected an object"},
        {"unknown state in a transition's target",
         With(kStates, R"([{"from": "A", "to": "Nowhere", "trigger": "go"}])", kClips),
         R"(Animators/Bad: transitions[0].to: unknown state "Nowhere")"},
        {"unknown state in a transition's source",
         With(kStates, R"([{"from": "Nowhere", "to": "A", "trigger": "go"}])", kClips),
         R"(Animators/Bad: transitions[0].from: unknown state "Nowhere")"},
        {"negative key time", With(kStates, "[]", R"({"c": {"scale": [[0, 1, 1], [-0.5, 2, 2]]}})"),
         "Animators/Bad: clips.c.scale[1][0]: negative time -0.5"},
        {"negative event time", With(kStates, "[]", R"({"c": {"length": 1, "events": [[-1, "X"]]}})"),
         "Animators/Bad: clips.c.events[0][0]: negative time -1"},
        {"negative length", With(kStates, "[]", R"({"c": {"length": -1}})"),
         "Animators/Bad: clips.c.length: negative time -1"},
        {"keys going back", With(kStates, "[]", R"({"c": {"alpha": [[0.5, 1], [0.25, 0]]}})"),
         "Animators/Bad: clips.c.alpha[1]: times must not go back"},
        {"key after the end", With(kStates, "[]", R"({"c": {"length": 0.5, "alpha": [[0, 1], [1, 0]]}})"),
         "Animators/Bad: clips.c.length: a key or event lies after the end"},
        {"loop of no length", With(R"({"A": {"clip": "c", "loop": true}})", "[]", R"({"c": {"events": [[0, "X"]]}})"),
         R"(Animators/Bad: states.A.loop: the clip "c" has no length to loop)"},
        {"unknown clip", With(R"({"A": {"clip": "d"}})", "[]", kClips),
         R"(Animators/Bad: states.A.clip: unknown clip "d")"},
        {"misspelt member", With(kStates, R"([{"from": "B", "to": "A", "exittime": true}])", kClips),
         R"(Animators/Bad: transitions[0]: unknown member "exittime")"},
        {"undeclared trigger", With(kStates, R"([{"from": "A", "to": "B", "trigger": "stop"}])", kClips),
         R"(Animators/Bad: transitions[0].trigger: undeclared trigger "stop")"},
        {"undeclared bool", With(kStates, R"([{"from": "A", "to": "B", "when": {"calm": true}}])", kClips),
         "Animators/Bad: transitions[0].when.calm: undeclared bool"},
        {"transition with nothing to wait for", With(kStates, R"([{"from": "A", "to": "B"}])", kClips),
         "Animators/Bad: transitions[0]: needs a trigger, exitTime or when"},
        {"exit time from any state", With(kStates, R"([{"from": "any", "to": "B", "exitTime": true}])", kClips),
         "Animators/Bad: transitions[0].exitTime: a transition from any state has no clip to end"},
        {"unknown default", R"({"default": "Z", "states": {"A": {"clip": "c"}}, "clips": {"c": {"length": 1}}})",
         R"(Animators/Bad: default: unknown state "Z")"},
        {"no clips", R"({"default": "A", "states": {"A": {"clip": "c"}}})",
         "Animators/Bad: clips: expected an object with at least one clip"},
        {"key of the wrong shape", With(kStates, "[]", R"({"c": {"scale": [[0, 1]]}})"),
         "Animators/Bad: clips.c.scale[0]: expected [time, x, y] or [time, x, y, z]"},
        {"frame without a name", With(kStates, "[]", R"({"c": {"frames": [[0, ""]]}})"),
         "Animators/Bad: clips.c.frames[0][1]: expected a non-empty string"},
        {"trigger named twice", With(kStates, "[]", kClips, R"("triggers": ["go", "go"], )"), ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string error;
        EXPECT_EQ(ParseAnimatorController(k.json, "Animators/Bad", &error), nullptr);
        if (*k.error != '\0') {
            // Compares only the start, since the parser may add details after it. The first case
            // shows why the place can be exact: its text is 11 characters long, so the end is met
            // at column 12.
            EXPECT_EQ(error.substr(0, std::string(k.error).size()), k.error) << error;
        }
        // Also covers the case without a given message, where a refusal without a reason would
        // otherwise pass.
        EXPECT_FALSE(error.empty());
    }
}

// The example in the format's description is a working controller.
TEST(AnimatorControllerTest, TheDocumentedExampleReads) {
    std::ifstream in(std::string(QM_SOURCE_DIR) + "/engine/anim/README.md");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Takes the first fenced JSON block of the description, so a working example has to stay the
    // first one there.
    const auto begin = text.find("```json\n");
    ASSERT_NE(begin, std::string::npos);
    // The opening mark, three backticks, "json" and a line break, is 8 characters long. Searching
    // from behind it keeps it from being taken as the closing mark.
    const auto end = text.find("```", begin + 8);
    std::string error;
    EXPECT_NE(ParseAnimatorController(text.substr(begin + 8, end - begin - 8), "README", &error), nullptr) << error;
}

class LoadAnimatorControllerTest : public ::testing::Test {
protected:
    LoadAnimatorControllerTest()
        : root_(std::filesystem::temp_directory_path() / ("qm-animators-" + std::to_string(::getpid()))) {
        // The files are written before the host is created with this folder as its assets root.
        // The cache is cleared because it outlives a single test and may hold controllers loaded
        // by an earlier one.
        std::filesystem::create_directories(root_ / "Animators");
        Write("Good", With(kStates, "[]", kClips));
        Write("Broken", "{");
        host_ = std::make_unique<HeadlessHost>(HeadlessHost::Options{.assetsRoot = root_});
        ClearAnimatorControllerCache();
    }
    ~LoadAnimatorControllerTest() override {
        // The host goes before the folder it reads from, and the cache is emptied so that nothing
        // loaded here reaches later tests.
        host_.reset();
        ClearAnimatorControllerCache();
        std::filesystem::remove_all(root_);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "Animators" / (name + ".json")) << text;
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        // Other levels are left out, so an added information line does not upset the counts below.
        for (const LogLine& l : host_->log().Captured())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    std::filesystem::path root_;
    std::unique_ptr<HeadlessHost> host_;
};

TEST_F(LoadAnimatorControllerTest, LoadsOnceAndSharesTheController) {
    auto a = LoadAnimatorController("Good");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "Animators/Good");
    // Compares the pointers and not the contents: the second load must give the very same
    // controller.
    EXPECT_EQ(LoadAnimatorController("Good"), a);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LoadAnimatorControllerTest, BadOrMissingIsNoneWithOneError) {
    struct Case {
        const char* name;
        const char* error;
    };
    // The three ways to fail have messages of their own. The last name climbs out of the Animators
    // folder and must be refused for that, not reported as missing.
    for (const Case& k : {Case{"Broken", "animator controller Animators/Broken: parse error"},
                          Case{"Missing", "animator controller Animators/Missing: no such resource"},
                          Case{"../Levels/Level_1", "animator controller Animators/../Levels/Level_1: refused name"}}) {
        SCOPED_TRACE(k.name);
        // Drops what earlier cases logged, so that the count below belongs to this name alone.
        host_->log().TakeCaptured();
        EXPECT_EQ(LoadAnimatorController(k.name), nullptr);
        // The second load must fail as well but add no further error, so a controller asked for
        // again and again does not flood the log.
        EXPECT_EQ(LoadAnimatorController(k.name), nullptr);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        // A match at position 0 means the message starts with the expected text; the details of a
        // parse error may follow.
        EXPECT_EQ(errors[0].rfind(k.error, 0), 0u) << errors[0];
    }
}

}  // namespace
