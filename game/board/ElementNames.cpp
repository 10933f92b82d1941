// The eight element names in value order.
#include "game/board/ElementNames.h"

#include <array>

namespace {

// The position of a name is its element value, so reordering this list changes what both lookups
// below return.
constexpr std::array<std::string_view, 8> kNames = {"Cloud", "Crystal", "Earth", "Fire",
                                                    "Gold",  "Water",   "Rock",  "Empty"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds only the letters A to Z, and needs equal lengths, so "fIRE" matches "Fire" at index 3 but
// "Fire " with a trailing space matches nothing.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<int> ParseElementName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (EqualsIgnoringCase(name, kNames[i])) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string_view ElementName(int value) {
    // Checked while still signed, before the cast to an index.
    if (value < 0 || value >= static_cast<int>(kNames.size())) return {};
    return kNames[static_cast<std::size_t>(value)];
}
