// In-memory preferences with the same read defaults as the file store.
#include "engine/platform/MemoryPreferenceStore.h"

namespace Engine {

// Keeps preferences in a sorted map whose values are either an int or a string, so they last only
// as long as the object. Reads check both the key and the held type before giving a value. Writes
// replace the old value together with its type, and each one raises the write count.
int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* value = std::get_if<int>(&it->second)) return *value;
    return defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    return std::string(defaultValue);
}

bool MemoryPreferenceStore::HasKey(std::string_view key) { return values_.find(key) != values_.end(); }

bool MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), PreferenceValue(value));
    ++writeCount_;
    return true;
}

bool MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), PreferenceValue(std::string(value)));
    ++writeCount_;
    return true;
}

// Deleting an absent key also succeeds and counts as a write.
bool MemoryPreferenceStore::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    ++writeCount_;
    return true;
}

bool MemoryPreferenceStore::DeleteAll() {
    values_.clear();
    ++writeCount_;
    return true;
}

// The map's order gives the sorting by key; the result is a copy, so later writes do not change
// it.
std::vector<std::pair<std::string, PreferenceValue>> MemoryPreferenceStore::All() {
    return {values_.begin(), values_.end()};
}

}  // namespace Engine
