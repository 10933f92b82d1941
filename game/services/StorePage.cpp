/*
 * Joins a configurable prefix and the application identifier into a store address, checking each
 * part by itself. An unusable prefix is replaced by the default, but an identifier has no
 * substitute, so a bad one gives an empty address.
 */
#include "game/services/StorePage.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"

namespace StorePage {

// Bytes are compared as unsigned, so those above 0x7f are not mistaken for negative values and
// refused as control characters.
bool IsUsablePrefix(std::string_view prefix) {
    if (!(prefix.starts_with("https://") || prefix.starts_with("market://"))) return false;
    if (!prefix.ends_with("id=")) return false;
    for (char c : prefix)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '"' || c == '\\') return false;
    return true;
}

std::string Prefix() {
    Engine::Runtime* rt = Engine::Runtime::TryCurrent();
    // A missing runtime or setting gives the default silently; the warning below is for a setting
    // that is present but unusable.
    if (rt == nullptr || rt->resources == nullptr) return std::string(defaultPrefix);
    auto text = rt->resources->LoadText(settingResource);
    if (!text) return std::string(defaultPrefix);
    // With exceptions off, broken JSON yields a value that is not an object, and so ends in the
    // same warning as a missing key.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    auto it = j.is_object() ? j.find("storePagePrefix") : j.end();
    if (it == j.end() || !it->is_string() || !IsUsablePrefix(it->get<std::string>())) {
        Engine::Log::Warning(std::string(settingResource) +
                             ": storePagePrefix must be an https or market address ending in \"id=\"; using " +
                             std::string(defaultPrefix));
        return std::string(defaultPrefix);
    }
    return it->get<std::string>();
}

std::string Address(std::string_view identifier) {
    bool ok = !identifier.empty();
    for (char c : identifier)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_');
    if (!ok) {
        Engine::Log::Error("store page: the application identifier \"" + std::string(identifier) +
                           "\" is not a package name");
        return {};
    }
    return Prefix() + std::string(identifier);
}

}  // namespace StorePage
