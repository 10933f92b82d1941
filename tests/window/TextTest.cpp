// Every label in every language, as the shipped game lays it out with its real font: the title,
// the map and the game screen with their hidden dialogs show their whole text, every string of
// the language's table sits in a label that shows it, and text drawn now stands out from what
// is behind it in the window's pixels. QM_KEEP_SHOTS=1 keeps every session's folder with its
// screenshot, to look at the screens by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

const char* const kLanguages[] = {"en", "de", "fr", "es", "it", "pt", "pl", "tr", "ru", "uk", "nl", "sv", "cs", "el"};

// Strings that no screen lays out in a label: the system shows notifications; sharing, the test
// panel's errors and the splash draw theirs outside these three screens; the rest are unused.
bool LaidOutElsewhere(const std::string& key) {
    for (const char* prefix : {"Notification.", "Share.", "TestPanel.Error."})
        if (key.rfind(prefix, 0) == 0) return true;
    static const std::set<std::string> other = {"Splash.Loading", "Common.Back", "Common.Restart",
                                                "Common.Map",     "Map.Stars",   "Win.Next"};
    return other.count(key) != 0;
}

nlohmann::json Table(const std::string& code) {
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::ifstream in(std::string(QM_SOURCE_DIR) + "/assets/LocalizedStrings/LocalizedStrings" + upper + ".json");
    return nlohmann::json::parse(in, nullptr, false);
}

// Contrast of one drawn line against what is behind it: the box's median luminance is the
// background (glyphs cover the smaller part of a line), and the text is the extreme that
// stands furthest from it, a percentile in so that one stray pixel does not count.
double LineContrast(const Image& shot, int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, shot.width - 1);
    x1 = std::clamp(x1, 0, shot.width);
    y0 = std::clamp(y0, 0, shot.height - 1);
    y1 = std::clamp(y1, 0, shot.height);
    std::vector<double> l;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) l.push_back(shot.Luminance(x, y));
    if (l.size() < 16) return 21;
    std::sort(l.begin(), l.end());
    const double median = l[l.size() / 2];
    const double low = l[l.size() / 100], high = l[l.size() - 1 - l.size() / 100];
    return std::max(ContrastRatio(median, low), ContrastRatio(median, high));
}

// Every line a shown, opaque label draws reaches 4.5:1 against what is behind it, 3:1 when large.
// The lines that do not, described.
std::vector<std::string> Unreadable(const Image& shot, const nlohmann::json& state) {
    std::vector<std::string> out;
    for (const auto& t : state["window"]["texts"]) {
        if (!t["shown"].get<bool>() || t["color"][3].get<double>() < 0.99) continue;
        for (const auto& line : t["lines"]) {
            const int x0 = line[0], y0 = line[1], x1 = line[2], y1 = line[3];
            // 18 pt and up counts as large text; a line box is about 1.16 of the size.
            const double needed = (y1 - y0) >= 28 ? 3.0 : 4.5;
            const double got = LineContrast(shot, x0, y0, x1, y1);
            if (got < needed)
                out.push_back(t["name"].get<std::string>() + " \"" + t["text"].get<std::string>() + "\" at " +
                              line.dump() + ": " + std::to_string(got) + ":1, needs " + std::to_string(needed));
        }
    }
    return out;
}

// The state and the picture are read one after the other; on a loaded machine something may
// still be fading in between. A line counts as unreadable only when it stays so over a few looks.
void ExpectReadable(Session& s, nlohmann::json& state, Image& shot) {
    std::vector<std::string> failures = Unreadable(shot, state);
    for (int look = 1; look < 4 && !failures.empty(); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        nlohmann::json again = s.State();
        if (again.is_null()) break;
        state = std::move(again);
        shot = s.Screenshot();
        failures = Unreadable(shot, state);
    }
    for (const auto& f : failures) ADD_FAILURE() << f;
}

bool Shown(const nlohmann::json& state, const std::string& name) {
    for (const auto& t : state["window"]["texts"])
        if (t["name"] == name && t["shown"]) return true;
    return false;
}

struct Screen {
    const char* name;
    std::vector<std::string> args;
    const char* button;  // pressed from the title to get there, or none
};

class WindowText : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowText, EveryLabelShowsItsWholeTextAndStandsOutFromWhatIsBehindIt) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    const std::string lang = GetParam();
    const nlohmann::json table = Table(lang);
    ASSERT_TRUE(table.is_object()) << lang;

    std::set<std::string> keysSeen;
    const Screen screens[] = {
        {"title", {}, nullptr},
        {"map", {"--test-panel"}, "PlayButton"},
        {"game", {"--level", "1"}, nullptr},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(lang + " " + screen.name);
        Session s("text_" + lang + "_" + screen.name);
        std::string why;
        Options options;
        options.args = screen.args;
        options.args.insert(options.args.end(), {"--lang", lang});
        ASSERT_TRUE(s.Start(options, why)) << why;
        const char* wanted = screen.button != nullptr || screen.args.empty() ? "Main" : "Game";
        nlohmann::json state = s.WaitFor([&](const nlohmann::json& j) { return j["scene"] == wanted && j["input"]; });
        if (screen.button != nullptr) {
            ASSERT_TRUE(state["window"]["buttons"].contains(screen.button)) << state["window"]["buttons"].dump();
            state = s.ClickButtonUntil(screen.button, [](const nlohmann::json& j) { return j["scene"] == "Map"; });
            ASSERT_EQ(state["scene"], "Map");
        }
        // Pixels are read once the loading overlay has gone.
        state = s.WaitSettled([](const nlohmann::json& j) { return j["window"]["covered"] == false; });
        ASSERT_EQ(state["window"]["covered"], false);
        Image shot = s.Screenshot();
        ASSERT_FALSE(shot.empty());
        ExpectReadable(s, state, shot);

        for (const auto& t : state["window"]["texts"]) {
            const std::string name = t["name"], text = t["text"], key = t["key"];
            if (!key.empty()) {
                keysSeen.insert(key);
                if (table.contains(key) && !t.contains("composed")) {
                    EXPECT_EQ(text, table[key].get<std::string>()) << name;
                }
            }
            EXPECT_TRUE(t["fits"].get<bool>()) << name << " cut: \"" << text << "\" at " << t["size"].dump();
        }
        if (HasFailure() || std::getenv("QM_KEEP_SHOTS") != nullptr) {
            shot.WritePng(s.folder() / "shot.png");
            s.Keep();
        }
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
    for (const auto& [key, value] : table.items())
        if (!LaidOutElsewhere(key)) {
            EXPECT_TRUE(keysSeen.count(key)) << key << " is in no label of any screen";
        }
}

INSTANTIATE_TEST_SUITE_P(EveryTable, WindowText, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<const char*>& c) { return std::string(c.param); });

// Each pack has its own background behind the head-up display and its own stretch of the map
// behind the pins: the texts read in every one. The first level of the first pack is a tutorial
// and shows its sentence; the others do not.
class WindowPackLook : public ::testing::TestWithParam<int> {};

TEST_P(WindowPackLook, TheHudAndThePinsReadOnThePacksBackground) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    const int pack = GetParam();
    const int first = 30 * (pack - 1) + 1;
    {
        SCOPED_TRACE("game, level " + std::to_string(first));
        Session s("pack" + std::to_string(pack) + "_game");
        std::string why;
        Options options;
        options.args = {"--level", std::to_string(first)};
        // The rating prompt, due from level 12 on, would dim the display under it.
        ASSERT_TRUE(s.StorePrefs({{"isRateUs", 1}}, why)) << why;
        ASSERT_TRUE(s.Start(options, why)) << why;
        nlohmann::json state = s.WaitSettled([](const nlohmann::json& j) {
            return j["scene"] == "Game" && j["input"] && j["window"]["covered"] == false;
        });
        ASSERT_EQ(state["window"]["covered"], false);
        EXPECT_TRUE(Shown(state, "LevelText") && Shown(state, "MovesText"));
        EXPECT_EQ(Shown(state, "TutorialSwipeText"), pack == 1);
        Image shot = s.Screenshot();
        ExpectReadable(s, state, shot);
        if (HasFailure()) {
            shot.WritePng(s.folder() / "shot.png");
            s.Keep();
        }
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
    {
        SCOPED_TRACE("map");
        Session s("pack" + std::to_string(pack) + "_map");
        std::string why;
        // Open, current and locked pins of this pack in sight, some with stars.
        ASSERT_TRUE(s.StorePrefs({{"maxOpenLevel", first + 14},
                                  {"lastOpenLevel", first + 12},
                                  {"starsLevel_" + std::to_string(first + 11), 3},
                                  {"starsLevel_" + std::to_string(first + 12), 1}},
                                 why))
            << why;
        ASSERT_TRUE(s.Start({}, why)) << why;
        nlohmann::json state = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Main" && j["input"]; });
        ASSERT_TRUE(state["window"]["buttons"]["PlayButton"].is_array());
        state = s.ClickButtonUntil("PlayButton", [](const nlohmann::json& j) { return j["scene"] == "Map"; });
        state = s.WaitSettled(
            [](const nlohmann::json& j) { return j["scene"] == "Map" && j["window"]["covered"] == false; });
        ASSERT_EQ(state["scene"], "Map");
        int pins = 0;
        for (const auto& t : state["window"]["texts"])
            if (t["name"] == "LevelNumber" && t["shown"] && !t["lines"].empty()) ++pins;
        EXPECT_GE(pins, 5);
        Image shot = s.Screenshot();
        ExpectReadable(s, state, shot);
        if (HasFailure()) {
            shot.WritePng(s.folder() / "shot.png");
            s.Keep();
        }
        EXPECT_EQ(s.Quit(), 0) << s.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPack, WindowPackLook, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& c) { return "pack" + std::to_string(c.param); });

}  // namespace
}  // namespace Quillmoor::WindowTest
