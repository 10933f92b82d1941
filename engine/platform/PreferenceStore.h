// The persistent key-value store of integers and strings that all saved progress lives in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

using PreferenceValue = std::variant<int, std::string>;

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // Reads give the default when the key was never written or holds the other type.
    virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) = 0;
    virtual bool HasKey(std::string_view key) = 0;

    // A write is durable when it returns true; on failure it logs an error naming the key and
    // leaves what was stored before intact.
    virtual bool SetInt(std::string_view key, int value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;

    // False while writes cannot reach lasting storage (a held, read-only or full store file): the
    // game tells the player that progress is not being saved.
    virtual bool SavesProgress() const { return true; }

    // Every stored key with its value, sorted by key (for dumps and tests).
    virtual std::vector<std::pair<std::string, PreferenceValue>> All() = 0;
};

}  // namespace Engine
