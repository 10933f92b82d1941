// The one table of rule cases: a start board, the player's gestures and the still board they
// leave. The model's tests play it on the board value, the screen's tests through the blocks'
// pointer events on a real game screen.
#pragma once

#include <string>
#include <vector>

#include "model/Direction.h"

namespace QmTest {

struct RuleCase {
    const char* name;
    std::vector<std::string> start;  // playable cells, top row first: '0'..'6' or '.'
    std::vector<Quillmoor::Model::Move> moves;
    std::vector<std::string> end;  // whole grid with border columns, top row first
    int movesCounted;
};

// Element digits: 0 Cloud, 1 Crystal, 2 Earth, 3 Fire, 4 Gold, 5 Water, 6 Rock.
inline const std::vector<RuleCase>& RuleCases() {
    using Dir = Quillmoor::Model::Direction;
    static const std::vector<RuleCase> cases = {
        {"ExchangeTwoBlocks", {"34"}, {{0, 0, Dir::Right}}, {".43."}, 1},
        {"ExchangeOfEqualElementsCountsAsAMove", {"33"}, {{0, 0, Dir::Right}}, {".33."}, 1},
        {"ExchangeDownward", {"3", "4"}, {{0, 1, Dir::Down}}, {".4.", ".3."}, 1},
        {"ExchangeUpOntoABlock", {"5.", "35"}, {{0, 0, Dir::Up}}, {".3..", ".55."}, 1},
        {"SidewaysIntoEmptyThenFalls", {"3.", "4."}, {{0, 1, Dir::Right}}, {"....", ".43."}, 1},
        {"SidewaysLeavesAGapAboveToFall", {"4..", "3..", "52."}, {{0, 1, Dir::Right}}, {".....", ".43..", ".52.."}, 1},
        {"MoveIntoLeftBorderColumn", {"3"}, {{0, 0, Dir::Left}}, {"3.."}, 1},
        {"MoveIntoRightBorderColumnAndFall", {"4", "3"}, {{0, 1, Dir::Right}}, {"...", ".34"}, 1},
        {"MoveOutOfTheRightBorderColumn", {"4", "3"}, {{0, 1, Dir::Right}, {1, 0, Dir::Left}}, {"...", ".43"}, 2},
        {"LeftOutOfTheGridDoesNothing", {"3"}, {{0, 0, Dir::Left}, {-1, 0, Dir::Left}}, {"3.."}, 1},
        {"UpIntoEmptyIsRefused", {".", "3"}, {{0, 0, Dir::Up}}, {"...", ".3."}, 0},
        {"UpFromTopRowDoesNothing", {"3"}, {{0, 0, Dir::Up}}, {".3."}, 0},
        {"EmptyStartIsRefused", {"3."}, {{1, 0, Dir::Left}}, {".3.."}, 0},
        {"RunOfThreeVanishesAndTheRestFalls", {"3..", "433"}, {{0, 1, Dir::Down}}, {".....", ".4..."}, 1},
        {"RunOfFiveVanishesWhole", {"33533", "11311"}, {{2, 1, Dir::Down}}, {".......", ".11511."}, 1},
        {"TwoByTwoSquareStays", {"33.", "334"}, {{2, 0, Dir::Right}}, {".33..", ".33.4"}, 1},
        {"LShapeVanishesTogether", {".3..", ".3..", "3433"}, {{0, 0, Dir::Right}}, {"......", "......", ".4...."}, 1},
        // The T vanishes, the Gold above it falls into a line of three, then the Waters drop.
        {"TShapeThenCascade",
         {".3.", "343", "535", "434"},
         {{1, 3, Dir::Down}},
         {".....", ".....", ".....", ".5.5."},
         1},
        {"CascadeClearsBoth", {"1..", "225", "132", "134"}, {{2, 1, Dir::Up}}, {".....", ".....", "..35.", "..34."}, 1},
        {"ReadyMadeRunVanishesAtStart", {"333"}, {}, {"....."}, 0},
        {"FloatingBlockFallsAtStart", {"3", "."}, {}, {"...", ".3."}, 0},
    };
    return cases;
}

}  // namespace QmTest
