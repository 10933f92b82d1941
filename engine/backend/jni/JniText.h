// Text between the game's UTF-8 and Java's UTF-16. JNI's own "UTF" calls use modified UTF-8,
// which mangles characters outside the basic plane and aborts on bad input under CheckJNI.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Invalid sequences become U+FFFD; `valid` tells whether any were found.
std::u16string Utf8ToUtf16(std::string_view text, bool* valid = nullptr);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace Engine
