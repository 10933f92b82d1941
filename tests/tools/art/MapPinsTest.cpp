// The map's pin data: eight pieces of thirty pins, inside their pieces, in level order along the
// road and far enough apart that 240 level buttons never overlap.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

TEST(MapPins, EightPiecesOfThirtyPinsSpacedAlongTheRoad) {
    const auto dir = std::filesystem::path(QM_SOURCE_DIR) / "assets" / "Sprites" / "Map";
    std::ifstream in(dir / "pins.json");
    ASSERT_TRUE(in);
    const auto root = nlohmann::json::parse(in);
    const double width = root.at("viewBox")[0], height = root.at("viewBox")[1];
    const auto& pieces = root.at("pieces");
    ASSERT_EQ(pieces.size(), 8u);
    int total = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const auto& piece = pieces[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(piece.at("piece"), "Map/Piece" + std::to_string(k + 1));
        EXPECT_TRUE(std::filesystem::exists(dir / ("Piece" + std::to_string(k + 1) + ".svg")));
        // The piece's own picture has the same size as the pin coordinates assume.
        std::ifstream svg(dir / ("Piece" + std::to_string(k + 1) + ".svg"));
        std::string head;
        std::getline(svg, head);
        EXPECT_NE(head.find("viewBox=\"0 0 " + std::to_string(static_cast<int>(width)) + " " +
                            std::to_string(static_cast<int>(height)) + "\""),
                  std::string::npos)
            << head;
        const auto& pins = piece.at("pins");
        ASSERT_EQ(pins.size(), 30u);
        for (std::size_t i = 0; i < pins.size(); ++i) {
            const double x = pins[i][0], y = pins[i][1];
            // A level button is about 160 units across: it stays on the piece.
            EXPECT_GE(x, 80);
            EXPECT_LE(x, width - 80);
            EXPECT_GE(y, 0);
            EXPECT_LE(y, height);
            if (i > 0) {
                const double gap =
                    std::hypot(x - static_cast<double>(pins[i - 1][0]), y - static_cast<double>(pins[i - 1][1]));
                EXPECT_GE(gap, 170) << "pins " << i - 1 << " and " << i << " would overlap";
                EXPECT_LE(gap, 300) << "pins " << i - 1 << " and " << i << " jump along the road";
                EXPECT_GT(y, static_cast<double>(pins[i - 1][1]) - 1) << "the road runs down the piece in level order";
            }
            for (std::size_t j = 0; j + 1 < i; ++j)
                EXPECT_GE(std::hypot(x - static_cast<double>(pins[j][0]), y - static_cast<double>(pins[j][1])), 170)
                    << i << " near " << j;
            ++total;
        }
        if (k > 0) {
            // Across the joint the next piece's first pin sits as far from the last one as any two.
            const auto& last = pieces[k - 1].at("pins").back();
            const double gap = std::hypot(static_cast<double>(pins[0][0]) - static_cast<double>(last[0]),
                                          static_cast<double>(pins[0][1]) + height - static_cast<double>(last[1]));
            EXPECT_GE(gap, 170) << "joint between pieces " << k << " and " << k + 1;
            EXPECT_LE(gap, 300) << "joint between pieces " << k << " and " << k + 1;
        }
    }
    EXPECT_EQ(total, 240);
}

}  // namespace
