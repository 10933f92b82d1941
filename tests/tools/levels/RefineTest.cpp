// The pack order the refine and designs steps share: easiest first by measured difficulty, the
// second and third easiest kept back as breathers a third and two thirds of the way in.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/levels/Refine.h"

using namespace Quillmoor::Levels;

TEST(RefineTest, PackOrderSortsByDifficultyAndPlacesTheBreathers) {
    struct Case {
        std::size_t levels;
        std::vector<std::size_t> order;  // by difficulty rank, easiest 0
        std::vector<std::size_t> breathers;
    };
    const Case cases[] = {
        {10, {0, 3, 4, 1, 5, 6, 2, 7, 8, 9}, {3, 6}},
        {8, {0, 1, 2, 3, 4, 5, 6, 7}, {}},  // too short a pack for breathers
    };
    for (const Case& c : cases) {
        // Given hardest first: the random player's chance of three stars rises with the index.
        std::vector<PlayerMeasures> players(c.levels);
        std::vector<std::uint64_t> states(c.levels, 100);
        for (std::size_t i = 0; i < c.levels; ++i) players[i].randomStars = 1e-6 * static_cast<double>(1u << i);
        std::vector<bool> marks;
        const auto order = PackOrder(players, states, &marks);
        ASSERT_EQ(order.size(), c.levels);
        for (std::size_t k = 0; k < c.levels; ++k) {
            EXPECT_EQ(c.levels - 1 - order[k], c.order[k]) << "place " << k << " of " << c.levels;
            const bool breather = std::find(c.breathers.begin(), c.breathers.end(), k) != c.breathers.end();
            EXPECT_EQ(marks[k], breather) << "place " << k << " of " << c.levels;
        }
    }
}
