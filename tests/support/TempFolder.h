// A folder of one test's own under the system's temporary folder: named after the process and
// the running test, so parallel runs never share one, and removed with everything in it when it
// goes out of scope, so nothing is left behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace QmTest {

class TempFolder {
public:
    explicit TempFolder(const std::string& tag) {
        std::string test = "test";
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            test = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : test)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / ("qm_" + tag + "_" + std::to_string(::getpid()) + "_" + test);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_, ec);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace QmTest
