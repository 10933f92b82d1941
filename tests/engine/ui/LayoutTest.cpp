// Canvas scaling on several screens, rectangles from anchors, pivots and offsets, and the draw
// list a renderer gets.
#include <gtest/gtest.h>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiDrawList.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace Engine;
using namespace UiTestKit;

namespace {

// Canvases and widgets are built on a headless host with a chosen screen size, and the rectangles,
// text lines and draw items that come out are checked. Anchors, pivot and offsets give a rectangle
// in canvas units, the canvas scale turns it into pixels, and CollectUiDrawList lists in pixels
// what is to be drawn. Rectangles are given by their lower-left corner with y upwards, so a bar at
// the top has the large y. Text widths follow the font size, which is what lets a label shrink to
// fit.
void ExpectRect(const Rect& r, Rect want) {
    EXPECT_NEAR(r.x, want.x, 1e-3f);
    EXPECT_NEAR(r.y, want.y, 1e-3f);
    EXPECT_NEAR(r.width, want.width, 1e-3f);
    EXPECT_NEAR(r.height, want.height, 1e-3f);
}

// The scale is the smaller of width / 1080 and height / 1920, and the canvas size is the screen
// divided by it. For 720 x 1600 that is min(0.667, 0.833) = 0.667, giving 1080 x 2400: the tighter
// side matches the design and the other gains room.
struct ScreenCase {
    int width, height;
    float scale;
    Vec2 size;
};

TEST(CanvasScaling, ExpandKeepsTheWholeDesignOnEveryScreen) {
    const ScreenCase cases[] = {
        {1080, 1920, 1.f, {1080, 1920}},  // the design itself
        {540, 960, 0.5f, {1080, 1920}},  // the desktop window
        {1080, 2400, 1.f, {1080, 2400}},  // a taller phone: more canvas above and below
        {720, 1600, 2.f / 3, {1080, 2400}},  // smaller and taller
        {1440, 1920, 1.f, {1440, 1920}},  // wider than 9:16: more canvas at the sides
        {1920, 1080, 0.5625f, {3413.333f, 1920}},  // landscape
    };
    for (const auto& c : cases) {
        auto host = MakeHost(c.width, c.height);
        Canvas& canvas = MakeCanvas();
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas.Size().x, c.size.x, 0.01f);
        EXPECT_NEAR(canvas.Size().y, c.size.y, 0.01f);
        // The 0.01 allows for rounding where a side comes out at exactly the design size.
        EXPECT_GE(canvas.Size().x + 0.01f, 1080.f);
        EXPECT_GE(canvas.Size().y + 0.01f, 1920.f);
        // The root rectangle is the canvas; the whole canvas maps onto the whole screen.
        const Rect root = canvas.rectTransform().CanvasRect();
        ExpectRect(canvas.CanvasToScreen(root), {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
        const Vec2 back = canvas.ScreenToCanvas(canvas.CanvasToScreen(Vec2{100, 200}));
        EXPECT_NEAR(back.x, 100, 1e-3f);
        EXPECT_NEAR(back.y, 200, 1e-3f);
    }
}

TEST(CanvasScaling, FollowsAScreenResize) {
    auto host = MakeHost(540, 960);
    Canvas& canvas = MakeCanvas();
    // Only the screen changes between the two checks. The bar hangs from the top edge by its
    // anchors and pivot, so its corner is at the canvas height less 200: first 1920 - 200 = 1720,
    // then 2400 - 200 = 2200.
    GameObject& bar = GameObject::CreateUI("TopBar", &canvas.transform());
    RectTransform& rt = bar.rectTransform();
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {0, 200};
    host->StepFrame();
    ExpectRect(rt.CanvasRect(), {0, 1720, 1080, 200});
    host->world().screen = {1080, 2400, {0, 0, 1080, 2400}, 160};
    host->StepFrame();
    ExpectRect(rt.CanvasRect(), {0, 2200, 1080, 200});
}

TEST(CanvasScaling, ACanvasBelowAnotherIsLaidOutAsAChild) {
    auto host = MakeHost(540, 960);
    // Capture starts before the nested canvas exists so that its warning is counted; after two
    // frames the count is still one, so the warning does not repeat with the frames.
    host->log().StartCapture();
    Canvas& root = MakeCanvas();
    GameObject& inner = MakeRect("Dialog", root.transform(), {540, 960}, {800, 600});
    Canvas& nested = inner.AddComponent<Canvas>();
    host->StepFrames(2);
    ExpectRect(inner.rectTransform().CanvasRect(), {140, 660, 800, 600});
    // The lookup passes over the object's own Canvas and gives the root.
    EXPECT_EQ(Canvas::Of(inner), &root);
    EXPECT_EQ(host->log().CountAtLeast(LogLevel::Warning), 1);
    (void)nested;
}

// The size is the anchor span of the parent plus sizeDelta. The pivot point sits at its share of
// that span plus anchoredPosition, and the corner lies pivot * size before it. With insets: 1000 -
// 40 = 960 and 800 - 100 = 700; the pivot point is (540, 460 - 50 = 410), so the corner is (540 -
// 480, 410 - 350) = (60, 60).
struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect want;  // canvas units, in a 1000 x 800 panel at (40, 60)
};

TEST(RectLayout, AnchorsPivotsAndOffsetsGiveCanvasRectangles) {
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 410, 200, 100}},
        {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {200, 100}, {450, 390, 200, 100}},
        {"top-right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 100}, {840, 760, 200, 100}},
        {"lower-left, pivot lower-left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {45, 65, 10, 10}},
        {"stretched fully", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {40, 60, 1000, 800}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -50}, {-40, -100}, {60, 60, 960, 700}},
        {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {40, 740, 1000, 120}},
    };
    auto host = MakeHost();
    Canvas& canvas = MakeCanvas();
    GameObject& panel = MakeRect("Panel", canvas.transform(), {540, 460}, {1000, 800});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& go = GameObject::CreateUI(c.what, &panel.transform());
        RectTransform& rt = go.rectTransform();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.anchoredPosition;
        rt.sizeDelta = c.sizeDelta;
        // Read with no frame stepped, so the rectangle must follow the fields as they stand now.
        ExpectRect(rt.CanvasRect(), c.want);
    }
}

TEST(RectLayout, OffsetsMoveTheEdgesTheyName) {
    auto host = MakeHost();
    Canvas& canvas = MakeCanvas();
    GameObject& go = GameObject::CreateUI("Stretched", &canvas.transform());
    RectTransform& rt = go.rectTransform();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    // SetOffsetMax moves the right and top edges, SetOffsetMin the left and bottom. The second
    // call must leave the edges of the first alone: right stays at 1080 and top at 1820, so the
    // size becomes 1060 x 1790.
    rt.SetOffsetMax({0, -100});
    ExpectRect(rt.CanvasRect(), {0, 0, 1080, 1820});
    rt.SetOffsetMin({20, 30});
    ExpectRect(rt.CanvasRect(), {20, 30, 1060, 1790});
}

TEST(RectLayout, ScaleOfAParentScalesItsChildrenAboutItsPivot) {
    auto host = MakeHost(540, 960);
    Canvas& canvas = MakeCanvas();
    GameObject& panel = MakeRect("Panel", canvas.transform(), {540, 960}, {400, 200});
    GameObject& child = MakeRect("Child", panel.transform(), {300, 100}, {100, 100});
    // Before scaling, the child's centre lies 100 to the right of the panel's (340 + 300 = 640
    // against 540), so afterwards it lies 200 to the right, at 740. With the child's width doubled
    // to 200, its left edge is at 640.
    panel.transform().localScale = {2, 2, 1};
    ExpectRect(panel.rectTransform().CanvasRect(), {140, 760, 800, 400});
    ExpectRect(child.rectTransform().CanvasRect(), {640, 860, 200, 200});
    // On the half-size screen every canvas unit is half a pixel.
    ExpectRect(canvas.CanvasToScreen(child.rectTransform().CanvasRect()), {320, 430, 100, 100});
}

TEST(UiDrawList, CanvasesBehindFirstThenBySortingOrderEachInHierarchyOrder) {
    auto host = MakeHost(540, 960);
    Canvas& front = MakeCanvas("Front", 5);
    // The false puts this canvas behind the world, and that outweighs its order of 9, the highest
    // here.
    Canvas& back = MakeCanvas("Back", 9, false);
    Canvas& hud = MakeCanvas("Hud", 1);
    MakeImage("FrontPanel", front.transform(), {540, 960}, {200, 200});
    Image& parent = MakeImage("Parent", hud.transform(), {100, 100}, {200, 200});
    MakeImage("Child", parent.transform(), {50, 50}, {20, 20});
    MakeImage("Sibling", hud.transform(), {300, 300}, {20, 20});
    MakeImage("Background", back.transform(), {540, 960}, {1080, 1920});
    Image& hidden = MakeImage("Hidden", hud.transform(), {1, 1}, {2, 2});
    // A fully transparent image gets no draw item, so Hidden is missing from the names below.
    hidden.color.a = 0;
    host->StepFrame();
    std::vector<std::string> names;
    for (const auto& item : CollectUiDrawList(host->world())) names.push_back(item.objectName);
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "Parent", "Child", "Sibling", "FrontPanel"}));
    const auto items = CollectUiDrawList(host->world());
    EXPECT_FALSE(items[0].inFrontOfWorld);
    ExpectRect(items[0].rect, {0, 0, 540, 960});
    // Item rectangles are in pixels: 200 canvas units become 100 on this half-size screen.
    ExpectRect(items[1].rect, {0, 0, 100, 100});
}

// A fill trims the rectangle and the uv by the same share, so the picture is cut rather than
// squeezed. A quarter from the End of a 400 wide bar is 100 wide from x = 300, with the uv
// starting at 0.75.
TEST(UiDrawList, FilledImagesShowTheirShareAndPreserveAspectFits) {
    struct Case {
        Image::FillMethod method;
        Image::FillOrigin origin;
        float amount;
        Rect rect, uv;
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, Image::FillOrigin::Start, 0.25f, {0, 0, 100, 100}, {0, 0, 0.25f, 1}},
        {Image::FillMethod::Horizontal, Image::FillOrigin::End, 0.25f, {300, 0, 100, 100}, {0.75f, 0, 0.25f, 1}},
        {Image::FillMethod::Vertical, Image::FillOrigin::Start, 0.5f, {0, 0, 400, 50}, {0, 0, 1, 0.5f}},
        {Image::FillMethod::Horizontal, Image::FillOrigin::Start, 7.f, {0, 0, 400, 100}, {0, 0, 1, 1}},  // clamped
    };
    for (const auto& c : cases) {
        auto host = MakeHost();
        Canvas& canvas = MakeCanvas();
        Image& bar = MakeImage("Bar", canvas.transform(), {200, 50}, {400, 100});
        bar.type = Image::Type::Filled;
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        bar.fillAmount = c.amount;
        const auto items = CollectUiDrawList(host->world());
        ASSERT_EQ(items.size(), 1u);
        ExpectRect(items[0].rect, c.rect);
        ExpectRect(items[0].uv, c.uv);
    }
    auto host = MakeHost();
    Canvas& canvas = MakeCanvas();
    Image& empty = MakeImage("Empty", canvas.transform(), {200, 50}, {400, 100});
    empty.type = Image::Type::Filled;
    // Nothing of it shows, so it yields no item and the icon is the only one listed.
    empty.fillAmount = 0;
    Image& icon = MakeImage("Icon", canvas.transform(), {500, 500}, {400, 100});
    // A 2:1 sprite in a 400 x 100 box is limited by the height to 200 x 100; centred, it starts at
    // x = 300 + 100 = 400.
    icon.sprite = {"UI/Star", {2, 1}};
    icon.preserveAspect = true;
    const auto items = CollectUiDrawList(host->world());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].sprite, "UI/Star");
    ExpectRect(items[0].rect, {400, 450, 200, 100});
}

TEST(UiDrawList, AScrollViewDrawsOnlyWhatItsViewportShowsAndClipsTheRest) {
    auto host = MakeHost();
    Canvas& canvas = MakeCanvas();
    GameObject& view = MakeRect("View", canvas.transform(), {540, 960}, {1080, 1000});
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    GameObject& content = MakeRect("Content", view.transform(), {540, 500}, {1080, 1000});
    scroll.content = &content;
    // The viewport spans y 460 to 1460. AcrossTheTop spans 1410 to 1510 and is kept with a clip,
    // while Above starts at 1610 and Below ends at 310, so both are dropped.
    MakeImage("Inside", content.transform(), {540, 500}, {100, 100});
    MakeImage("AcrossTheTop", content.transform(), {540, 1000}, {100, 100});
    MakeImage("Above", content.transform(), {540, 1200}, {100, 100});
    MakeImage("Below", content.transform(), {540, -200}, {100, 100});
    const auto items = CollectUiDrawList(host->world());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].objectName, "Inside");
    EXPECT_EQ(items[1].objectName, "AcrossTheTop");
    EXPECT_TRUE(items[1].clipped);
    // The clip is the whole viewport, not its overlap with the image.
    ExpectRect(items[1].clip, {0, 460, 1080, 1000});
}

TEST(TextLayout, WrapsAtWordsAlignsAndTruncates) {
    auto host = MakeHost(540, 960);
    Canvas& canvas = MakeCanvas();
    GameObject& go = MakeRect("Label", canvas.transform(), {540, 960}, {300, 100});
    Text& text = go.AddComponent<Text>();
    text.fontSize = 20;  // letters 11 wide, spaces 6, lines 24 high
    text.text = "alpha beta gamma delta";
    text.alignment = TextAnchor::MiddleCenter;
    // "alpha beta gamma" is 16 characters with 2 spaces: 14 * 11 + 2 * 6 = 166; + " delta" = 227.
    auto lines = text.Layout();
    ASSERT_EQ(lines.size(), 1u);
    // Now 166 still fits in 200 but 227 does not, so the break falls before "delta".
    text.rectTransform().sizeDelta = {200, 100};
    lines = text.Layout();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "alpha beta gamma");
    EXPECT_EQ(lines[1].text, "delta");
    EXPECT_NEAR(lines[0].box.width, 166, 1e-3f);
    EXPECT_NEAR(lines[0].box.x, -83, 1e-3f);  // centred in its own space
    EXPECT_NEAR(lines[0].box.y + lines[0].box.height, 24, 1e-3f);  // two lines centred on 0
    // Too short for two lines: the second is cut, never the first.
    text.rectTransform().sizeDelta = {200, 10};
    EXPECT_EQ(text.Layout().size(), 1u);
    // A word wider than the line is cut between characters, and explicit breaks are kept.
    text.text = "abcdefghij\nxy";
    text.rectTransform().sizeDelta = {60, 400};
    // Five letters take 55 of the 60, and a sixth would make 66.
    EXPECT_EQ(text.BreakLines(60), (std::vector<std::string>{"abcde", "fghij", "xy"}));
    // With Overflow only the explicit break divides the text.
    text.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(text.Layout().size(), 2u);
    // UTF-8 characters count once each.
    text.text = "\xc3\xa9t\xc3\xa9";
    // Three characters at 11 each; counting the five bytes would give 55.
    EXPECT_NEAR(text.PreferredSize().x, 33, 1e-3f);

    text.text = "Hi";
    text.alignment = TextAnchor::UpperLeft;
    text.rectTransform().sizeDelta = {300, 100};
    const auto items = CollectUiDrawList(host->world());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, UiDrawKind::Text);
    EXPECT_EQ(items[0].text, "Hi");
    EXPECT_NEAR(items[0].fontPixelSize, 10, 1e-3f);
    // Top-left of a 300 x 100 label centred at (540, 960) canvas, drawn at half size.
    ExpectRect(items[0].rect, {195, 505 - 12, 11, 12});
}

// A label whose text runs longer than it was made for shrinks until the text shows whole, never
// below the floor; a word is never cut between letters to make it fit.
TEST(TextLayout, ShrinksToShowTheWholeTextDownToAFloor) {
    auto host = MakeHost(540, 960);
    Canvas& canvas = MakeCanvas();
    GameObject& go = MakeRect("Label", canvas.transform(), {540, 960}, {200, 30});
    Text& text = go.AddComponent<Text>();
    text.fontSize = 20;  // letters 11 wide, spaces 6, lines 24 high
    struct Case {
        const char* text;
        Vec2 size;
        int fitted;
        bool fits;
    };
    const Case cases[] = {
        {"short", {200, 30}, 20, true},
        // 227 wide at 20: two lines of 24 do not fit in 30; at 17 one line of 193 does.
        {"alpha beta gamma delta", {200, 30}, 17, true},
        // Two lines fit at 20 when the label is tall enough.
        {"alpha beta gamma delta", {200, 60}, 20, true},
        // One word of 20 letters: 220 at 20, 198 at 18.
        {"abcdefghijklmnopqrst", {200, 100}, 18, true},
        // Far too long: the floor (60 %) and still cut.
        {"alpha beta gamma delta epsilon zeta eta theta", {200, 12}, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text.text = c.text;
        text.rectTransform().sizeDelta = c.size;
        // The fitted size is the largest whole size, from fontSize down to the floor, at which the
        // text fits both ways. In one line the four words are 204.3 wide at 18, over the 200
        // allowed, and 192.95 at 17.
        EXPECT_EQ(text.FittedFontSize(), c.fitted);
        EXPECT_EQ(text.Fits(), c.fits);
        EXPECT_EQ(text.FitsText(c.text), c.fits);
        // This holds for the case that does not fit too: lines stay within the width even at the
        // floor, with half a unit allowed for rounding.
        for (const TextLine& line : text.Layout()) EXPECT_LE(line.box.width, c.size.x + 0.5f);
    }
    // Drawn at the fitted size.
    text.text = "alpha beta gamma delta";
    text.rectTransform().sizeDelta = {200, 30};
    const auto items = CollectUiDrawList(host->world());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].fontPixelSize, 17 * 0.5f, 1e-3f);
}

}  // namespace

namespace {
// Counts the bytes measured, the work a layout costs.
class CountingMeasurer : public Engine::TextMeasurer {
public:
    float Width(std::string_view utf8, float fontSize) const override {
        // Bytes are added rather than calls, so one call over a long text weighs as much as many
        // calls over its pieces.
        measured += utf8.size();
        return ApproximateTextMeasurer::Shared().Width(utf8, fontSize);
    }
    float LineHeight(float fontSize) const override { return fontSize * 1.2f; }
    mutable std::size_t measured = 0;
};
}  // namespace

// A label shows what fits its rectangle; a text far longer costs no more to lay out than that.
TEST(TextLayout, AVeryLongTextCostsOnlyWhatShows) {
    auto host = MakeHost(540, 960);
    Canvas& canvas = MakeCanvas();
    CountingMeasurer counter;
    canvas.eventSystem().SetTextMeasurer(&counter);
    GameObject& go = MakeRect("Label", canvas.transform(), {540, 960}, {300, 100});
    Text& text = go.AddComponent<Text>();
    text.fontSize = 20;
    const struct {
        const char* name;
        std::string unit;
        HorizontalWrapMode wrap;
    } cases[] = {
        {"words", "lorem ", HorizontalWrapMode::Wrap},
        {"one endless word", "x", HorizontalWrapMode::Wrap},
        {"short lines", "ab\n", HorizontalWrapMode::Wrap},
        {"one line that overflows", "lorem ", HorizontalWrapMode::Overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text.horizontalOverflow = c.wrap;
        std::size_t cost[2] = {};
        std::vector<TextLine> shown[2];
        // The two texts differ only in length, about 10,000 bytes against 100,000, so a cost that
        // grows with the text shows as a difference between the two counts.
        for (int i = 0; i < 2; ++i) {
            text.text.clear();
            while (text.text.size() < (i == 0 ? 10000u : 100000u)) text.text += c.unit;
            // Reset after the text is built, so that only the Layout call below is counted.
            counter.measured = 0;
            shown[i] = text.Layout();
            cost[i] = counter.measured;
        }
        ASSERT_FALSE(shown[1].empty());
        // Too long at any size: shrunk to its floor of 12, lines of 14.4 in 100.
        EXPECT_LE(shown[1].size(), 6u) << "100 high at 14.4 a line";
        // In the overflow case this means the single line itself is cut short: returned whole, the
        // two would differ in length.
        EXPECT_EQ(shown[1].front().text, shown[0].front().text);
        EXPECT_EQ(cost[1], cost[0]) << "ten times the text, the same work";
    }
    // The counter is declared after host and so destroyed before it; clearing the measurer keeps
    // the event system from being left with a pointer to a dead object.
    canvas.eventSystem().SetTextMeasurer(nullptr);
}
