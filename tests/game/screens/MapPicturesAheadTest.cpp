// The map's pictures asked for ahead of the map: a moment after the title comes up, the map's
// backdrop and the pieces about the pin the map will open at, once; on the map, the
// pieces a screen beyond the view, with the backgrounds of their packs, each once.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/backend/headless/RecordingRenderer.h"
#include "tests/game/screens/ScreensFixture.h"

using namespace Engine;
using ScreensTest::Game;

namespace {

// The pictures asked for, in order, each with its size in screen pixels.
std::vector<std::string> Asked(const RecordingRenderer& r) {
    std::vector<std::string> out;
    for (const auto& p : r.prepared())
        out.push_back(p.sprite + " " + std::to_string(static_cast<int>(p.screenRect.width)) + "x" +
                      std::to_string(static_cast<int>(p.screenRect.height)));
    return out;
}

const std::string kBackdrop = "Sprites/Backgrounds/Map 1080x1920";
std::string Piece(int n) { return "Sprites/Map/Piece" + std::to_string(n) + " 1080x3840"; }

}  // namespace

TEST(MapPicturesAhead, TheTitleAsksForTheMapAboutWhereItWillOpenOnceAndAfterItsOwnStart) {
    struct Case {
        std::string prefs;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"", {kBackdrop, Piece(1)}},
        {"\"lastOpenLevel\": 29", {kBackdrop, Piece(1), Piece(2)}},  // level 30, at the foot of piece 1
        {"\"lastOpenLevel\": 94", {kBackdrop, Piece(3), Piece(4)}},  // level 95, at the top of piece 4
        {"\"lastOpenLevel\": 234", {kBackdrop, Piece(8)}},
        {"\"isEndless\": 1, \"lastOpenLevel\": 3", {kBackdrop, Piece(8)}},  // the endless panel, under piece 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefs);
        Game game;
        RecordingRenderer renderer;
        game.host.world().SetRenderer(&renderer);
        game.Run("{\"prefs\": {" + c.prefs + "}, \"start\": {\"scene\": \"Main\"}, \"steps\": [{\"wait\": 0.25}]}");
        EXPECT_TRUE(renderer.prepared().empty()) << "asked before the title's own first frames";
        game.Run("{\"steps\": [{\"wait\": 5}]}");
        EXPECT_EQ(Asked(renderer), c.asked);
        game.host.world().SetRenderer(nullptr);
    }
}

TEST(MapPicturesAhead, TheMapAsksForThePiecesAScreenBeyondItsViewAndTheirPacksBackgrounds) {
    Game game;
    RecordingRenderer renderer;
    game.host.world().SetRenderer(&renderer);
    game.Run("{\"start\": {\"scene\": \"Map\"}, \"steps\": [{\"wait\": 1}]}");
    auto count = [&](const std::string& what) {
        const std::vector<std::string> asked = Asked(renderer);
        return std::count(asked.begin(), asked.end(), what);
    };
    // At the top: piece 1 is in view, piece 2 more than a screen below it.
    EXPECT_EQ(count(Piece(1)), 1);
    EXPECT_EQ(count("Sprites/Backgrounds/Pack1 1080x1920"), 1);
    EXPECT_EQ(count(Piece(2)), 0);
    // Scrolled to within a screen of piece 2: asked, with the background of its pack, once.
    MapController* map = game.Map();
    ASSERT_NE(map, nullptr);
    RectTransform& content = map->scrollRect->content->rectTransform();
    content.anchoredPosition = {content.anchoredPosition.x, 500};
    game.Run("{\"steps\": [{\"wait\": 1}]}");
    EXPECT_EQ(count(Piece(2)), 1);
    EXPECT_EQ(count("Sprites/Backgrounds/Pack2 1080x1920"), 1);
    EXPECT_EQ(count(Piece(3)), 0);
    EXPECT_EQ(count(Piece(1)), 1);
    game.host.world().SetRenderer(nullptr);
}
