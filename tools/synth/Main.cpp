// quillmoor-synth: renders score files into WAV files at build time.
//   quillmoor-synth SCORE.json OUT.wav
//   quillmoor-synth --out-dir DIR SCORE.json...   (DIR/<name>.wav for <name>.score.json)
#include "tools/synth/Renderer.h"
#include "tools/synth/ScoreParser.h"
#include "tools/synth/Wav.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace Quillmoor::Synth;

int Usage() {
    std::cerr << "usage: quillmoor-synth SCORE.json OUT.wav\n"
                 "       quillmoor-synth --out-dir DIR SCORE.json...\n";
    return 2;
}

bool RenderOne(const std::string& scorePath, const std::string& outPath) {
    const ParseResult parsed = ScoreParser::ParseFile(scorePath);
    if (!parsed.score) {
        std::cerr << "quillmoor-synth: " << parsed.error << "\n";
        return false;
    }
    const Audio audio = Renderer::Render(*parsed.score);
    std::string error;
    if (!Wav::Write(outPath, audio, error)) {
        std::cerr << "quillmoor-synth: " << error << "\n";
        return false;
    }
    return true;
}

std::string OutputName(const std::string& scorePath) {
    std::string name = std::filesystem::path(scorePath).filename().string();
    for (const char* suffix : {".score.json", ".json"}) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            name.resize(name.size() - s.size());
            break;
        }
    }
    return name + ".wav";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") return args.empty() ? Usage() : (Usage(), 0);
    if (args[0] == "--out-dir") {
        if (args.size() < 3) return Usage();
        const std::filesystem::path dir = args[1];
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::cerr << "quillmoor-synth: " << dir.string() << ": " << ec.message() << "\n";
            return 1;
        }
        bool ok = true;
        for (std::size_t i = 2; i < args.size(); ++i)
            ok = RenderOne(args[i], (dir / OutputName(args[i])).string()) && ok;
        return ok ? 0 : 1;
    }
    if (args.size() != 2) return Usage();
    return RenderOne(args[0], args[1]) ? 0 : 1;
}
