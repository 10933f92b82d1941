// The seven elements and the empty cell, with the names level files use for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Model {

// Values as the game numbers them (they index the element pictures); Empty marks a free cell.
enum class Element : std::uint8_t { Cloud = 0, Crystal, Earth, Fire, Gold, Water, Rock, Empty };

constexpr int kElementKinds = 7;
constexpr std::uint8_t kEmpty = static_cast<std::uint8_t>(Element::Empty);

// The canonical spelling ("Cloud" .. "Empty"), as the tools write it.
const std::string& ElementName(Element e);
// Any letter case; "Empty" is a name too, as the game's loader has always taken it.
std::optional<Element> ParseElement(std::string_view name);

}  // namespace Quillmoor::Model
