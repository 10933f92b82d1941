// Feeds arbitrary text to the level parser: it must return a whole model or none with one error
// line, never crash, hang or throw. Seed corpus: tests/fixtures/levels (the fixture level files),
// for example `FuzzLevelLoader -max_total_time=60 corpus/ tests/fixtures/levels`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/board/ElementNames.h"
#include "game/board/Parcer.h"

namespace {

struct QuietRuntime {
    Engine::Log log;
    Engine::Runtime runtime;
    QuietRuntime() {
        log.SetEcho(false);
        log.StartCapture();
        runtime.log = &log;
        Engine::Runtime::SetCurrent(&runtime);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietRuntime quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Parcer::ModelPtr model = Parcer::ParseLevel(text, "Levels/Level_fuzz");
    const auto lines = quiet.log.TakeCaptured();
    if (model) {
        // A model is whole: every promise the board relies on holds.
        if (!lines.empty()) std::abort();
        if (model->size.x < 1 || model->size.x > 20 || model->size.y < 1 || model->size.y > 20) std::abort();
        if (model->levelInfo.pack_id < 1) std::abort();
        for (const auto& block : model->blocks) {
            if (block.x < 0 || block.x >= model->size.x || block.y < 0 || block.y >= model->size.y) std::abort();
            if (!ParseElementName(block.type)) std::abort();
        }
        // A solution move may start in a border column, where an earlier move can put a block.
        for (const auto& move : model->solutions) {
            if (move.x < -1 || move.x > model->size.x || move.y < 0 || move.y >= model->size.y) std::abort();
        }
    } else if (lines.size() != 1 || lines[0].level != Engine::LogLevel::Error) {
        std::abort();
    }
    return 0;
}
