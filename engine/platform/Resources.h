// Built-in resources under the assets folder, named by relative path without extension
// ("Levels/Level_7"). A name that is absolute or could leave the folder is refused, never opened.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Resources {
public:
    explicit Resources(std::filesystem::path root);

    // The assets folder: QM_ASSETS (or QUILLMOOR_ASSETS) from the environment, else "assets"
    // next to the executable (/proc/self/exe), else the build tree's copy (QM_BUILD_ASSETS_DIR).
    static std::filesystem::path FindAssetsRoot();

    const std::filesystem::path& Root() const { return root_; }

    // The text of "<name>.json" (or "<name>.txt", or "<name>" as written); nothing when there is
    // no such file. A refused name logs an error naming it.
    std::optional<std::string> LoadText(std::string_view name) const;

    // The full path of an existing file named exactly `relativePath` (with its extension), or
    // nothing; the same refusals apply.
    std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;

    // Empty when acceptable, else the reason (absolute, "..", backslash, NUL, empty).
    static std::string Validate(std::string_view name);

    // A text that replaces the built-in one of this name (scenario scripts bring their own
    // levels this way).
    void OverrideText(std::string name, std::string text) { overrides_[std::move(name)] = std::move(text); }

private:
    std::filesystem::path root_;
    std::map<std::string, std::string, std::less<>> overrides_;
};

}  // namespace Engine
