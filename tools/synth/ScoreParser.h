// Reads our score files (JSON) into a Score. Every fault is reported with the file and the place
// in it (line and column for syntax, the JSON path and note token for content), never thrown out.
#pragma once

#include "tools/synth/Score.h"

#include <optional>
#include <string>

namespace Quillmoor::Synth {

struct ParseResult {
    std::optional<Score> score;
    std::string error;  // empty when score holds a value
};

class ScoreParser {
public:
    // sourceName only labels messages; text is the file's content.
    static ParseResult Parse(const std::string& text, const std::string& sourceName);
    static ParseResult ParseFile(const std::string& path);

    // "C4", "F#3", "Bb2" -> Hz; nullopt when it is not a pitch.
    static std::optional<double> PitchToFrequency(const std::string& name);
};

}  // namespace Quillmoor::Synth
