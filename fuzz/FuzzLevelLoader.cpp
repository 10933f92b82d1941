// Feeds arbitrary text to the level parser (the game's loader over the board model's level
// reader, which the level tools read through too): it must return a whole model or none with
// one error line, never crash, hang or throw. The quick JSON reader is held to nlohmann's parser on the way:
// whatever it reads, the general parser reads the same. Seed corpus: tests/fixtures/levels (the fixture level files),
// for example `FuzzLevelLoader -max_total_time=60 corpus/ tests/fixtures/levels`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PlainJson.h"
#include "engine/core/Runtime.h"
#include "model/Element.h"
#include "model/LevelReader.h"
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

// Every call as text, to compare the two readers.
struct Calls {
    std::string text;
    bool Note(std::string_view what, std::string_view detail = {}) {
        text.append(what).append(" ").append(detail).append("\n");
        return true;
    }
    bool null() { return Note("null"); }
    bool boolean(bool b) { return Note(b ? "true" : "false"); }
    bool number_integer(std::int64_t i) { return Note("int", std::to_string(i)); }
    bool number_unsigned(std::uint64_t u) { return Note("unsigned", std::to_string(u)); }
    bool number_float(double, const std::string& raw) { return Note("float", raw); }
    bool string(std::string& s) { return Note("string", s); }
    bool binary(nlohmann::json::binary_t&) { return Note("binary"); }
    bool start_object(std::size_t n) { return Note("{", std::to_string(n)); }
    bool end_object() { return Note("}"); }
    bool start_array(std::size_t n) { return Note("[", std::to_string(n)); }
    bool end_array() { return Note("]"); }
    bool key(std::string& k) { return Note("key", k); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }
};

void CompareReaders(std::string_view text) {
    Calls quick;
    const Engine::PlainJsonResult result = Engine::ScanPlainJson(text, quick);
    if (result == Engine::PlainJsonResult::Stopped) std::abort();
    if (result != Engine::PlainJsonResult::Parsed) return;
    Calls general;
    if (!nlohmann::json::sax_parse(text, &general)) std::abort();
    if (general.text != quick.text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietRuntime quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CompareReaders(text);
    const Parcer::ModelPtr model = Parcer::ParseLevel(text, "Levels/Level_fuzz");
    const auto lines = quiet.log.TakeCaptured();
    if (model) {
        // A model is whole: every promise the board relies on holds.
        if (!lines.empty()) std::abort();
        if (model->size.x < Parcer::MinBoardSide || model->size.x > Parcer::MaxBoardSide ||
            model->size.y < Parcer::MinBoardSide || model->size.y > Parcer::MaxBoardSide)
            std::abort();
        if (model->levelInfo.pack_id < 1) std::abort();
        for (const auto& block : model->blocks) {
            if (block.x < 0 || block.x >= model->size.x || block.y < 0 || block.y >= model->size.y) std::abort();
            if (!Quillmoor::Model::ParseElement(block.type)) std::abort();
        }
        // A solution move may start in a border column, where an earlier move can put a block.
        for (const auto& move : model->solutions) {
            if (move.x < Quillmoor::Model::MinMoveX(model->size.x) ||
                move.x > Quillmoor::Model::MaxMoveX(model->size.x) || move.y < 0 || move.y >= model->size.y)
                std::abort();
        }
    } else if (lines.size() != 1 || lines[0].level != Engine::LogLevel::Error) {
        std::abort();
    }
    return 0;
}
