// The recipe of the built-in levels.
#include "tools/levels/Curate.h"

namespace Quillmoor::Levels {

bool Curate(const std::filesystem::path&, int, const std::string&, const std::function<void(const std::string&)>&) { return false; }

}  // namespace Quillmoor::Levels
