/*
 * Puts a byte buffer on disk in two steps, filling a ".part" sibling and then renaming it, so
 * until the rename succeeds whatever stood at the target path is untouched.
 */
#include "tools/synth/WriteFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace Quillmoor::Synth {

bool WriteFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = path + ": cannot write the file";
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = path + ": write failed";
            return false;
        }
    }
    std::error_code ec;
    // Runs after the stream's scope has closed the file.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // Read ec before remove reuses it.
        error = path + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Synth
