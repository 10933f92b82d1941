// A preference store that lives in memory only: the store of unit tests, and the fallback when
// no store file can be used at all.
#pragma once

#include <map>

#include "engine/platform/PreferenceStore.h"

namespace Engine {

class MemoryPreferenceStore : public PreferenceStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    bool HasKey(std::string_view key) override;

    bool SetInt(std::string_view key, int value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    std::vector<std::pair<std::string, PreferenceValue>> All() override;

    // Number of successful writes so far (lets tests see that a rule wrote nothing).
    int WriteCount() const { return writeCount_; }

private:
    std::map<std::string, PreferenceValue, std::less<>> values_;
    int writeCount_ = 0;
};

}  // namespace Engine
