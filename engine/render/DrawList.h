// The frame's draw list, shared by every renderer: the world's sprites in draw order (sorting
// order, then creation order), with whatever other layers add (the UI's canvases) placed behind
// or in front of the world.
#pragma once

#include <functional>
#include <vector>

#include "engine/render/DrawItem.h"

namespace Engine {

class World;

// Appends a layer's items in its own drawing order; the list keeps that order within a layer.
using DrawListCollector = std::function<void(World& world, std::vector<DrawItem>& items)>;

// Registers a collector for every later CollectDrawList; the id removes it again.
int AddDrawListCollector(DrawListCollector collector);
void RemoveDrawListCollector(int id);

// The world's sprites only: active, enabled, with a picture; in draw order.
std::vector<DrawItem> CollectSpriteDraws(World& world);
// The whole frame: items behind the world, the sprites, items in front.
std::vector<DrawItem> CollectDrawList(World& world);
// The same into a list kept from frame to frame, whose items are refilled in place.
void CollectSpriteDraws(World& world, std::vector<DrawItem>& out);
void CollectDrawList(World& world, std::vector<DrawItem>& out);

}  // namespace Engine
