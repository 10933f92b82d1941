// A game screen on the headless host with a level made from rows of text, played through the
// real pointer path of the scenario runner.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "game/play/GameController.h"
#include "harness/ScenarioRunner.h"
#include "model/Board.h"

namespace QmTest {

// Names the cases of a parameterised test after the `name` member of their parameter.
struct CaseName {
    template <class P>
    std::string operator()(const testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

using Move = Quillmoor::Model::Move;
using D = Quillmoor::Model::Direction;

// Level text from rows, top row first, one character a playable cell: '0'..'6' an element
// (Cloud .. Rock), '.' empty.
std::string LevelFromRows(const std::vector<std::string>& rows, const std::vector<Move>& solution = {},
                          bool tutorial = false, int pack = 1);

class BoardFixture {
public:
    explicit BoardFixture(std::uint64_t seed = 1);
    ~BoardFixture();

    // Opens the game screen on this level text as level `number` and waits for the first still board.
    void Start(const std::string& levelText, int number = 7, bool waitStill = true);
    // Sets up and starts a whole script's start (its steps are not run).
    void StartScript(const Quillmoor::Scenario::Script& script, bool waitStill = true);
    bool Swipe(int x, int y, const std::string& direction);
    bool Swipe(Move move);
    bool Still();
    // Press and release on a named UI object; the back key; virtual seconds.
    bool Click(const std::string& name);
    void Back();
    void Wait(double seconds);
    // The state a scenario dump prints.
    nlohmann::ordered_json Dump() { return runner.Dump("test"); }
    std::vector<std::string> Rows() const { return Quillmoor::Scenario::BoardRows(); }
    GameController& controller() const { return *GameController::instance; }

    Engine::HeadlessHost host;
    Engine::HeadlessMixer mixer;
    std::ostringstream out, err;
    Quillmoor::Scenario::Runner runner;
};

}  // namespace QmTest
