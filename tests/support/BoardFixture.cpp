/*
 * Turns rows of text into level JSON and plays it on a headless host through the scenario runner.
 * The constructor joins host, mixer and runner; Start wraps the level text in a script, and
 * StartScript sets that script up. Afterwards each gesture is a script of one step, run without
 * another setup, so it acts on the screen already open. Start therefore has to come before any
 * gesture. The controller's static state outlives a fixture, and the destructor puts it back for
 * the next test.
 */
#include "tests/support/BoardFixture.h"

#include <nlohmann/json.hpp>

#include "game/screens/GameScene.h"

namespace QmTest {

// The first row gives the width, and the top row gets the highest y: in {"3", "4"} the 3 is
// written at y 1 and the 4 at y 0. An empty list gives a size of 0 by 0.
std::string LevelFromRows(const std::vector<std::string>& rows, const std::vector<Move>& solution, bool tutorial,
                          int pack) {
    nlohmann::json j;
    const int h = static_cast<int>(rows.size());
    const int w = h > 0 ? static_cast<int>(rows[0].size()) : 0;
    j["size"] = {{"x", w}, {"y", h}};
    j["level_info"] = {{"pack_id", pack}, {"level_id", 7}, {"isTutorial", tutorial}};
    // Set even when there are no moves, so that the key is present as an empty array.
    j["solution"] = nlohmann::json::array();
    for (const Move& m : solution)
        j["solution"].push_back({{"x", m.x}, {"y", m.y}, {"direction", Quillmoor::Model::DirectionName(m.dir)}});
    j["board"] = nlohmann::json::array();
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            const char c = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            // Empty cells are not listed; a cell with no entry in the board array is empty.
            if (c >= '0' && c <= '6')
                j["board"].push_back(
                    {{"x", x},
                     {"y", h - 1 - r},
                     {"type", Quillmoor::Model::ElementName(static_cast<Quillmoor::Model::Element>(c - '0'))}});
        }
    return j.dump();
}

namespace {
// The driver keeps pointers to the host's parts and a reference to the host itself, so both
// arguments must outlive it.
Quillmoor::Scenario::Driver MakeDriver(Engine::HeadlessHost& host, Engine::HeadlessMixer& mixer) {
    Quillmoor::Scenario::Driver d;
    d.world = &host.world();
    d.log = &host.log();
    d.mixer = &mixer;
    d.stepFrame = [&host] { host.StepFrame(); };
    return d;
}

Engine::HeadlessHost::Options Seeded(std::uint64_t seed) {
    Engine::HeadlessHost::Options o;
    o.seed = seed;
    return o;
}
}  // namespace

// Members are built in the order the class declares them: the runner comes last because it needs
// the host, the mixer and both streams.
BoardFixture::BoardFixture(std::uint64_t seed)
    : host(Seeded(seed)), mixer(host.world(), host.resources()), runner(MakeDriver(host, mixer), out, err) {
    host.runtime().mixer = &mixer;
    RegisterGameContent(host.world());
}

// This body runs before the members are destroyed, so the host still exists while the controller
// is reset.
BoardFixture::~BoardFixture() {
    GameController::instance.Reset();
    GameController::isInputAll = true;
    GameController::numberLevel = 1;
}

void BoardFixture::Start(const std::string& levelText, int number, bool waitStill) {
    Quillmoor::Scenario::Script script;
    script.levels[number] = levelText;
    // Must be the same number as the key above, or the script would start a level it does not
    // carry.
    script.startLevel = number;
    StartScript(script, waitStill);
}

void BoardFixture::StartScript(const Quillmoor::Scenario::Script& script, bool waitStill) {
    runner.Setup(script);
    if (waitStill) {
        Still();
        return;
    }
    // Up to the moment the level's start has run, behind the overlay's fade.
    host.StepUntil([] { return GameController::instance && GameController::instance->levelStarted(); }, 5);
}

bool BoardFixture::Swipe(int x, int y, const std::string& direction) {
    // A text that names no direction becomes None instead of stopping the test here.
    return Swipe({x, y, Quillmoor::Model::ParseDirection(direction).value_or(Quillmoor::Model::Direction::None)});
}

bool BoardFixture::Swipe(Move move) {
    Quillmoor::Scenario::Script script;
    Quillmoor::Scenario::Step step;
    step.kind = Quillmoor::Scenario::Step::Kind::Swipe;
    step.move = move;
    script.steps.push_back(step);
    // The runner reports success as 0, which becomes true for the caller.
    return runner.Run(script) == 0;
}

bool BoardFixture::Click(const std::string& name) {
    Quillmoor::Scenario::Script script;
    Quillmoor::Scenario::Step step;
    step.kind = Quillmoor::Scenario::Step::Kind::Click;
    step.name = name;
    script.steps.push_back(step);
    return runner.Run(script) == 0;
}

void BoardFixture::Back() {
    Quillmoor::Scenario::Script script;
    Quillmoor::Scenario::Step step;
    step.kind = Quillmoor::Scenario::Step::Kind::Back;
    script.steps.push_back(step);
    runner.Run(script);
}

void BoardFixture::Wait(double seconds) { host.StepSeconds(seconds); }

bool BoardFixture::Still() {
    Quillmoor::Scenario::Script script;
    script.steps.push_back({});
    return runner.Run(script) == 0;
}

}  // namespace QmTest
