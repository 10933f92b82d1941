// The `designs` step: boards with a colour pattern in place of the weakest levels of packs 2 to 4
// until each holds kMinPatternLevels patterned levels, one of them misleading; then each pack it
// touched is put in order of difficulty as the refine step orders them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Quillmoor::Levels {

bool DesignPatterns(const std::filesystem::path& inDir, const std::filesystem::path& outDir, int jobs,
                    const std::string& reportFile, const std::function<void(const std::string&)>& log);

}  // namespace Quillmoor::Levels
