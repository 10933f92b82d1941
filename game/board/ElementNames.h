// Element names as level files write them, mapped to the values of Block::EBlockType
// (Cloud 0 .. Rock 6, Empty 7), so the loader and the block share one spelling.
#pragma once

#include <optional>
#include <string_view>

// The element value of a name, matched without regard to letter case; nothing for other text.
std::optional<int> ParseElementName(std::string_view name);

// The name of an element value ("Cloud" .. "Empty"), or "" for a value outside 0 to 7.
std::string_view ElementName(int value);
