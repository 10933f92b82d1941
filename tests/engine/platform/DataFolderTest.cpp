// Where saved progress lives: the flag, then the environment, then the XDG rule.
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for a scope.
class ScopedEnv {
public:
    // The old value is copied into old_ before the variable changes, because the pointer from
    // getenv may not survive setenv or unsetenv. A null value clears the variable, while "" sets
    // it to an empty text.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty old_ means the variable was not set at all, so it is removed again instead of being
    // left as "".
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataFolderTest, FlagThenEnvironmentThenXdgThenHome) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv dir("QUILLMOOR_DATA_DIR", "/data/q");
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
        EXPECT_EQ(Engine::DataFolder::Resolve("/flag"), "/flag");
        EXPECT_EQ(Engine::DataFolder::Resolve(), "/data/q");
    }
    {
        // Clearing it explicitly keeps a value from the tester's own shell from winning over
        // XDG_DATA_HOME.
        ScopedEnv dir("QUILLMOOR_DATA_DIR", nullptr);
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
        EXPECT_EQ(Engine::DataFolder::Resolve(), "/xdg/quillmoor");
    }
    {
        ScopedEnv dir("QUILLMOOR_DATA_DIR", "");
        ScopedEnv xdg("XDG_DATA_HOME", "");
        EXPECT_EQ(Engine::DataFolder::Resolve(), "/home/player/.local/share/quillmoor") << "empty counts as unset";
    }
}

TEST(DataFolderTest, CreatesTheFolder) {
    // Two missing levels, "a" and "b", so the call has to create parents as well.
    const auto dir = std::filesystem::temp_directory_path() / ("qm-datafolder-" + std::to_string(getpid())) / "a" / "b";
    std::filesystem::remove_all(dir.parent_path().parent_path());
    EXPECT_EQ(Engine::DataFolder::DefaultDataDir(dir.string()), dir);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    std::filesystem::remove_all(dir.parent_path().parent_path());
}

}  // namespace
