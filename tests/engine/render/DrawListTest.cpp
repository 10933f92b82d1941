// The frame's draw list: which sprites are drawn, in which order, where; other layers around
// the world; and the recording renderer that keeps the last frame.
#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/RecordingRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace Engine;

class DrawListTest : public ::testing::Test {
protected:
    // Builds an object with a one by one unit picture whose path comes from its name. The order in
    // which a test calls this matters, since creation order settles ties in sortingOrder. The
    // reference lets the test change the sprite afterwards.
    SpriteRenderer& Sprite(const std::string& name, int order, Transform* parent = nullptr) {
        GameObject& go = GameObject::Create(name, parent);
        auto& sr = go.AddComponent<SpriteRenderer>();
        sr.sprite = {"Sprites/" + name, {1, 1}};
        sr.sortingOrder = order;
        return sr;
    }
    // Reduces a list to its object names, so that one comparison checks both which items are
    // present and their order.
    static std::vector<std::string> Names(const std::vector<DrawItem>& items) {
        std::vector<std::string> out;
        for (const DrawItem& i : items) out.push_back(i.objectName);
        return out;
    }
    HeadlessHost host;
};

TEST_F(DrawListTest, SortingOrderThenCreationOrder) {
    Sprite("a", 2);
    Sprite("b", 0);
    auto& c = Sprite("c", 1);
    Sprite("d", 0);
    Sprite("e", -3);
    EXPECT_EQ(Names(CollectDrawList(host.world())), (std::vector<std::string>{"e", "b", "d", "c", "a"}));
    // With order 0, c ties with b and d and lands between them, because it was created between
    // them.
    c.sortingOrder = 0;  // ties go by the object's creation, not by when its order changed
    EXPECT_EQ(Names(CollectDrawList(host.world())), (std::vector<std::string>{"e", "b", "c", "d", "a"}));
}

TEST_F(DrawListTest, OnlyActiveEnabledSpritesWithAPicture) {
    GameObject& parent = GameObject::Create("parent");
    Sprite("shown", 0);
    Sprite("underInactiveParent", 0, &parent.transform());
    Sprite("disabled", 0).SetEnabled(false);
    // Clear takes the picture away while the component stays enabled and its object active, so
    // this covers the missing picture alone.
    Sprite("cleared", 0).Clear();
    Sprite("inactive", 0).gameObject().SetActive(false);
    auto& faded = Sprite("transparent", 0);
    faded.color.a = 0;  // still in the list: alpha is the drawer's business
    // Done after the child was made, so the child is left out through its parent's state although
    // it was never switched off itself.
    parent.SetActive(false);
    EXPECT_EQ(Names(CollectDrawList(host.world())), (std::vector<std::string>{"shown", "transparent"}));
}

// Follows one sprite through parent scale, mirroring and an offset camera. The parent turns the
// local place (0.5, -0.5) into 1 + 2 * 0.5 = 2 and 1 - 2 * 0.5 = 0. The width is 1.5 * 2 = 3 and
// the height 1 * 2 = 2, so the world rect starts at (2 - 1.5, 0 - 1) = (0.5, -1).
TEST_F(DrawListTest, PlacesSpritesInTheWorldAndOnTheScreen) {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.AddComponent<Camera>();
    cam.transform().localPosition = {1, 0, -10};
    GameObject& parent = GameObject::Create("parent");
    parent.transform().localScale = {2, 2, 1};
    parent.transform().localPosition = {1, 1, 0};
    auto& sr = Sprite("child", 4, &parent.transform());
    sr.sprite.size = {1.5f, 1};
    sr.color = {1, 0.5f, 0.25f, 0.75f};
    sr.transform().localPosition = {0.5f, -0.5f, 0};
    // The mirror must show up only as flipX: both rects keep a positive width.
    sr.transform().localScale = {-1, 1, 1};

    const auto items = CollectDrawList(host.world());
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(items.size(), 1u);
    const DrawItem& i = items[0];
    EXPECT_EQ(i.kind, DrawKind::Sprite);
    EXPECT_EQ(i.layer, DrawLayer::World);
    EXPECT_EQ(i.sprite, "Sprites/child");
    EXPECT_EQ(i.sortingOrder, 4);
    EXPECT_EQ(i.color, (Color{1, 0.5f, 0.25f, 0.75f}));
    EXPECT_TRUE(i.flipX) << "a negative x scale mirrors";
    // Centre (2, 0), size (3, 2) in world units.
    EXPECT_EQ(i.worldRect, (Rect{0.5f, -1, 3, 2}));
    // 1080 x 1920 pixels, ten units high: 192 pixels per unit, camera at x = 1.
    EXPECT_EQ(i.screenRect, (Rect{540 - 0.5f * 192, 960 - 192, 3 * 192, 2 * 192}));
}

TEST_F(DrawListTest, CollectorsAddLayersBehindAndInFront) {
    Sprite("sprite", 100);
    // The items are pushed with the layers mixed, so the result shows that the layer outranks
    // everything else: the sprite's order of 100 does not lift it above the front items. The two
    // front items tie and keep the order in which they were pushed.
    const int id = AddDrawListCollector([](World&, std::vector<DrawItem>& items) {
        for (auto [name, layer] : {std::pair{"front1", DrawLayer::Front}, std::pair{"behind", DrawLayer::Behind},
                                   std::pair{"front2", DrawLayer::Front}}) {
            DrawItem item;
            item.kind = DrawKind::UiSprite;
            item.layer = layer;
            item.objectName = name;
            items.push_back(item);
        }
    });
    EXPECT_EQ(Names(CollectDrawList(host.world())), (std::vector<std::string>{"behind", "sprite", "front1", "front2"}));
    // The sprite-only list leaves out what collectors add, even while one is registered.
    EXPECT_EQ(Names(CollectSpriteDraws(host.world())), (std::vector<std::string>{"sprite"}));
    // Registration takes no world, so the test removes its collector by id and does not count on
    // the host's end to do it.
    RemoveDrawListCollector(id);
    EXPECT_EQ(Names(CollectDrawList(host.world())), (std::vector<std::string>{"sprite"}));
}

// A list kept from frame to frame is refilled in place: an item that was a UI piece with every
// member set must come back as the sprite now in its place, nothing of the piece left over.
TEST_F(DrawListTest, AListRefilledInPlaceIsTheListCollectedAfresh) {
    Sprite("a", 1);
    Sprite("b", 2);
    const int id = AddDrawListCollector([](World&, std::vector<DrawItem>& items) {
        // Each member is given a value that a plain sprite would not have, so any one that the
        // refill forgets to reset makes the final comparison fail. A member added to DrawItem
        // should be set here too.
        DrawItem item;
        item.kind = DrawKind::UiText;
        item.layer = DrawLayer::Behind;
        item.objectName = "a label with a name too long to be kept inside the string";
        item.creationSerial = 99;
        item.sortingOrder = -7;
        item.sprite = "Sprites/Label";
        item.color = {0.1f, 0.2f, 0.3f, 0.4f};
        item.flipX = true;
        item.worldRect = {1, 2, 3, 4};
        item.screenRect = {5, 6, 7, 8};
        item.clipped = true;
        item.clip = {1, 1, 2, 2};
        item.uv = {0.25f, 0.25f, 0.5f, 0.5f};
        item.fillAmount = 0.5f;
        item.text = "12";
        item.fontPixelSize = 30;
        item.font = "Fonts/Main";
        items.push_back(item);
    });
    std::vector<DrawItem> kept;
    CollectDrawList(host.world(), kept);
    // Makes sure the label really held the first slot, which sprite a takes over in the next
    // collection. Otherwise the test could pass without reusing anything. The list also shrinks
    // from three items to two.
    ASSERT_EQ(Names(kept).front(), "a label with a name too long to be kept inside the string");
    RemoveDrawListCollector(id);
    CollectDrawList(host.world(), kept);
    // Compares whole items with a list built from nothing, not just their names.
    EXPECT_EQ(kept, CollectDrawList(host.world()));
}

TEST_F(DrawListTest, RecordingRendererKeepsTheLastFrame) {
    RecordingRenderer recorder;
    // The world is handed a plain pointer to a local that dies before the fixture's host does, so
    // it has to be detached again at the end of the test.
    host.world().SetRenderer(&recorder);
    auto& a = Sprite("a", 1);
    Sprite("b", 2);
    host.StepFrames(3);
    EXPECT_EQ(recorder.frameCount(), 3);
    EXPECT_EQ(Names(recorder.lastFrame()), (std::vector<std::string>{"a", "b"}));
    a.sortingOrder = 3;
    // Created and destroyed between two frames, so it must never reach the recorded list.
    host.world().Destroy(&Sprite("gone", 0).gameObject());
    host.StepFrame();
    EXPECT_EQ(Names(recorder.lastFrame()), (std::vector<std::string>{"b", "a"}))
        << "destroyed this frame, drawn no more";
    // Find looks an item up by object name in the recorded frame. The pointer is checked first
    // because the next line reads through it, and an unknown name gives null.
    ASSERT_NE(recorder.Find("a"), nullptr);
    EXPECT_EQ(recorder.Find("a")->sortingOrder, 3);
    EXPECT_EQ(recorder.Find("nobody"), nullptr);
    host.world().SetRenderer(nullptr);
}

}  // namespace
