/*
 * Turns the JSON pin resource into a MapLayout, and a MapLayout into scene objects. LoadMapLayout
 * checks each piece and pin before reading it, and one bad entry rejects the whole layout, so
 * callers get all the pieces or none. BuildMapPieces then stacks the pieces under the content and
 * makes each pin a child of its piece, keeping the order of the layout.
 */
#include "game/screens/MapPieces.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/platform/Resources.h"
#include "game/screens/ScreenPieces.h"

using namespace Engine;

namespace {
constexpr const char* kResource = "Sprites/Map/pins";

MapLayout Fail(const std::string& what) {
    Log::Error(std::string("map layout ") + kResource + ": " + what);
    return {};
}
}  // namespace

MapLayout LoadMapLayout() {
    Runtime* rt = Runtime::TryCurrent();
    const auto text = rt != nullptr && rt->resources != nullptr ? rt->resources->LoadText(kResource) : std::nullopt;
    if (!text) return Fail("not found");
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // for the next line to catch.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Fail("not a JSON object");
    MapLayout layout;
    // A missing or malformed viewBox is no error: the default piece size stays in place.
    const auto& box = j.find("viewBox");
    if (box != j.end() && box->is_array() && box->size() == 2 && (*box)[0].is_number() && (*box)[1].is_number())
        layout.pieceSize = {(*box)[0].get<float>(), (*box)[1].get<float>()};
    const auto& pieces = j.find("pieces");
    if (pieces == j.end() || !pieces->is_array()) return Fail("no \"pieces\" array");
    for (std::size_t i = 0; i < pieces->size(); ++i) {
        const auto& p = (*pieces)[i];
        const std::string where = "piece " + std::to_string(i);
        // The contains tests must come first, because indexing a const JSON object by a missing
        // key is undefined.
        if (!p.is_object() || !p.contains("piece") || !p["piece"].is_string() || !p.contains("pins") ||
            !p["pins"].is_array())
            return Fail(where + ": needs \"piece\" and \"pins\"");
        MapPieceLayout piece;
        piece.sprite = "Sprites/" + p["piece"].get<std::string>();
        for (std::size_t k = 0; k < p["pins"].size(); ++k) {
            const auto& pin = p["pins"][k];
            if (!pin.is_array() || pin.size() != 2 || !pin[0].is_number() || !pin[1].is_number())
                return Fail(where + ", pin " + std::to_string(k) + ": not a pair of numbers");
            piece.pins.push_back({pin[0].get<float>(), pin[1].get<float>()});
        }
        layout.pieces.push_back(std::move(piece));
    }
    return layout;
}

std::vector<GameObject*> BuildMapPieces(const MapLayout& layout, Transform* content, float topMargin) {
    using namespace ScreenPieces;
    std::vector<GameObject*> out;
    const Vec2 size = layout.pieceSize;
    for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
        const MapPieceLayout& piece = layout.pieces[i];
        // With a margin of 300 and pieces 3840 high, the second piece has its top at 4140 and its
        // centre at an anchored y of -6060.
        const float top = topMargin + static_cast<float>(i) * size.y;
        GameObject& go =
            Picture("MapPiece" + std::to_string(i + 1), content, piece.sprite, Top, {0, -(top + size.y * 0.5f)}, size)
                .gameObject();
        // Pins hang from the piece's top edge, so a pin's anchored y is minus its depth in the piece.
        for (const Vec2& p : piece.pins) Box("Pin", &go.transform(), Top, {p.x - size.x * 0.5f, -p.y}, {170, 170});
        out.push_back(&go);
    }
    return out;
}
