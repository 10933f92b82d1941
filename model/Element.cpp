/*
 * Maps elements to their names and back through one table in enumerator order, so reordering
 * either side alone would change what a level's names mean.
 */
#include "model/Element.h"

#include <array>

namespace Quillmoor::Model {

namespace {

const std::array<std::string, 8> kNames = {"Cloud", "Crystal", "Earth", "Fire", "Gold", "Water", "Rock", "Empty"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const std::string& ElementName(Element e) {
    const auto i = static_cast<std::size_t>(e);
    return kNames[i < kNames.size() ? i : kNames.size() - 1];
}

std::optional<Element> ParseElement(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const std::string& ref = kNames[i];
        // The lengths must match first: the loop below bounds k by ref alone and would read past a
        // shorter name.
        if (ref.size() != name.size()) continue;
        std::size_t k = 0;
        while (k < ref.size() && Lower(ref[k]) == Lower(name[k])) ++k;
        if (k == ref.size()) return static_cast<Element>(i);
    }
    return std::nullopt;
}

}  // namespace Quillmoor::Model
