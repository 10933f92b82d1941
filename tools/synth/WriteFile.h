// Writes a rendered sound file whole or not at all: a build stopped half-way must not leave a
// truncated file that the next build takes as up to date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillmoor::Synth {

// Writes `bytes` beside `path`, then renames over it. False with `error` naming the file.
bool WriteFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace Quillmoor::Synth
