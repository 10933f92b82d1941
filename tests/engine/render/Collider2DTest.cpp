// What the pointer hits among world colliders: the sprite drawn on top takes the press.
#include "engine/render/Collider2D.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace Engine;

HeadlessHost::Options ScreenOf(int width, int height) {
    HeadlessHost::Options o;
    o.screenWidth = width;
    o.screenHeight = height;
    return o;
}

class Collider2DTest : public ::testing::Test {
protected:
    Collider2DTest() : host(ScreenOf(540, 960)) { GameObject::Create("Main Camera").AddComponent<Camera>(); }
    // A collider at a world place, with a sprite of this sorting order (or none).
    GameObject& Box(const char* name, Vec3 at, std::optional<int> order) {
        GameObject& go = GameObject::Create(name);
        go.transform().localPosition = at;
        go.AddComponent<Collider2D>();
        if (order) go.AddComponent<SpriteRenderer>().sortingOrder = *order;
        return go;
    }
    // 96 pixels per unit, world origin at the screen's centre.
    static Vec2 Screen(float x, float y) { return {270 + x * 96, 480 + y * 96}; }
    std::string Hit(float x, float y) {
        GameObject* g = host.world().PickAt(Screen(x, y));
        return g != nullptr ? g->name() : "";
    }
    HeadlessHost host;
};

TEST_F(Collider2DTest, TopmostSortingOrderWins) {
    Box("front", {0, 0, 0}, 5);
    Box("back", {0.5f, 0, 0}, 3);  // newer, but drawn behind
    EXPECT_EQ(Hit(0.25f, 0), "front");
    EXPECT_EQ(Hit(0.75f, 0), "back");  // only the back one is there
    EXPECT_EQ(Hit(3, 3), "");
}

TEST_F(Collider2DTest, EqualOrderGoesToTheNewerObject) {
    Box("older", {0, 0, 0}, 2);
    Box("newer", {0, 0, 0}, 2);
    Box("noSprite", {0, 0, 0}, std::nullopt);  // counts as order 0
    EXPECT_EQ(Hit(0, 0), "newer");
}

TEST_F(Collider2DTest, InactiveOrDisabledIsNotHit) {
    Box("below", {0, 0, 0}, 1);
    GameObject& top = Box("top", {0, 0, 0}, 9);
    top.SetActive(false);
    EXPECT_EQ(Hit(0, 0), "below");
    top.SetActive(true);
    top.GetComponent<Collider2D>()->SetEnabled(false);
    EXPECT_EQ(Hit(0, 0), "below");
}

TEST_F(Collider2DTest, BoxFollowsScaleAndOffset) {
    GameObject& go = Box("box", {1, 1, 0}, 0);
    auto* c = go.GetComponent<Collider2D>();
    c->size = {2, 1};
    c->offset = {0.5f, 0};
    go.transform().localScale = {2, 2, 1};
    EXPECT_EQ(c->WorldRect(), (Rect{0, 0, 4, 2}));
    EXPECT_EQ(Hit(3.9f, 1.9f), "box");
    EXPECT_EQ(Hit(-0.1f, 1), "");
    go.transform().localScale = {-2, 2, 1};  // mirrored: the box keeps its size, the offset flips
    EXPECT_EQ(c->WorldRect(), (Rect{-2, 0, 4, 2}));
}

}  // namespace
