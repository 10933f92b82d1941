// The `designs` step: boards with a colour pattern in place of the weakest levels of the packs
// asked for, until each holds `patterns` patterned levels, `misleading` of them misleading; then
// each pack it touched is put in order of difficulty as the refine step orders them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "tools/levels/SetRules.h"

namespace Quillmoor::Levels {

struct DesignOptions {
    int firstPack = 2, lastPack = 4;
    int patterns = kMinPatternLevels;
    int misleading = kMinMisleadingLevels;
    int jobs = 1;
    int attempts = 3000;  // boards drawn per seed round
    std::string reportFile;
};

bool DesignPatterns(const std::filesystem::path& inDir, const std::filesystem::path& outDir,
                    const DesignOptions& options, const std::function<void(const std::string&)>& log);

}  // namespace Quillmoor::Levels
