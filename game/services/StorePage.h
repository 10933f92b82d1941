// The store's app-details address that the rating prompt opens. The prefix is a setting
// ("Settings/Store" in the built-in resources); the address is that prefix and the
// application's own identifier, never anything else.
#pragma once

#include <string>
#include <string_view>

namespace StorePage {

inline constexpr std::string_view defaultPrefix = "https://play.google.com/store/apps/details?id=";
inline constexpr std::string_view settingResource = "Settings/Store";

// The prefix from the setting, or the default (with a warning) when it is missing or unusable:
// it must be an https or market address without blanks or control characters ending in "id=".
std::string Prefix();
// Prefix() followed by the identifier; empty (with an error) when the identifier is not a
// package name (letters, digits, '.' and '_').
std::string Address(std::string_view identifier);
bool IsUsablePrefix(std::string_view prefix);

}  // namespace StorePage
