// The `curate` step: the fixed recipe that makes the game's 240 levels, pack by pack.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Quillmoor::Levels {

bool Curate(const std::filesystem::path& outDir, int jobs, const std::string& reportFile,
            const std::function<void(const std::string&)>& log);

}  // namespace Quillmoor::Levels
