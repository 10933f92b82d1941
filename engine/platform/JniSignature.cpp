// Parsing of JNI descriptors, so both bridge implementations refuse the same malformed calls.
#include "engine/platform/JniSignature.h"

namespace Engine {

namespace {

// Reads one field descriptor at `pos`; empty on malformed text.
std::optional<JniType> ReadType(std::string_view text, std::size_t& pos, bool allowVoid, std::string* error) {
    // Captures pos by reference, so the message names the place reached when the failure happens,
    // not where reading began.
    auto fail = [&](const std::string& why) -> std::optional<JniType> {
        if (error) *error = why + " at position " + std::to_string(pos) + " of \"" + std::string(text) + "\"";
        return std::nullopt;
    };
    // Remembered so that the descriptor cut out below includes the leading brackets.
    std::size_t start = pos;
    while (pos < text.size() && text[pos] == '[') ++pos;
    if (pos >= text.size()) return fail("type expected");
    const bool isArray = pos > start;
    char c = text[pos];
    switch (c) {
        case 'Z':
        case 'B':
        case 'C':
        case 'S':
        case 'I':
        case 'J':
        case 'F':
        case 'D':
            ++pos;
            break;
        case 'V':
            // Void passes only as a method result, and an array of void ("[V") is refused even
            // there.
            if (!allowVoid || isArray) return fail("void not allowed");
            ++pos;
            break;
        case 'L': {
            std::size_t end = text.find(';', pos);
            // The second test refuses the empty name "L;".
            if (end == std::string_view::npos || end == pos + 1) return fail("class name expected");
            for (std::size_t i = pos + 1; i < end; ++i) {
                char n = text[i];
                // Dots are refused because descriptors separate packages with slashes; a slash may
                // not start or end the name or follow another slash.
                if (n == '.' || n == '(' || n == ')' || n == '[' || n == '\0' ||
                    (n == '/' && (i == pos + 1 || text[i - 1] == '/' || i + 1 == end)))
                    return fail("bad class name");
            }
            pos = end + 1;
            break;
        }
        default:
            return fail(std::string("unknown type '") + c + "'");
    }
    JniType type;
    // An array of any depth gets the code '[', and its element type stays readable only in the
    // descriptor: "[[I" gives code '[' and descriptor "[[I".
    type.code = isArray ? '[' : c;
    type.descriptor = std::string(text.substr(start, pos - start));
    return type;
}

}  // namespace

// Drops the leading 'L' and the closing ';', hence size minus 2: the 18 characters of
// "Ljava/lang/String;" leave 16.
std::string JniType::ClassName() const {
    if (code != 'L') return descriptor;
    std::string name = descriptor.substr(1, descriptor.size() - 2);
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

std::string JniType::InternalName() const {
    if (code == 'L') return descriptor.substr(1, descriptor.size() - 2);
    return descriptor;
}

// Bytes, chars, shorts, floats and doubles parse correctly but are not supported, as JavaValue has
// no kind to carry them.
bool JniType::IsSupported() const { return code == 'Z' || code == 'I' || code == 'J' || code == 'V' || IsReference(); }

// Walks the text with one position that ReadType advances. For "(ILjava/lang/String;)V" it goes
// from 1 to 2 to 20, where the ')' stands, and ends at 22, the length of the text.
std::optional<JniSignature> JniSignature::ParseMethod(std::string_view text, std::string* error) {
    if (text.empty() || text[0] != '(') {
        if (error) *error = "signature \"" + std::string(text) + "\" does not start with '('";
        return std::nullopt;
    }
    JniSignature sig;
    sig.text = std::string(text);
    std::size_t pos = 1;
    // Each pass either moves pos forward or returns, so the loop ends on malformed text too.
    while (pos < text.size() && text[pos] != ')') {
        auto type = ReadType(text, pos, false, error);
        if (!type) return std::nullopt;
        sig.parameters.push_back(*type);
    }
    if (pos >= text.size()) {
        if (error) *error = "signature \"" + std::string(text) + "\" has no ')'";
        return std::nullopt;
    }
    ++pos;
    auto result = ReadType(text, pos, true, error);
    if (!result) return std::nullopt;
    // ReadType stops after one type, so "()VV" gets this far and must be refused here.
    if (pos != text.size()) {
        if (error) *error = "signature \"" + std::string(text) + "\" has text after its result type";
        return std::nullopt;
    }
    sig.result = *result;
    return sig;
}

// Empty text fails inside ReadType with "type expected"; "II" reads one type and fails the length
// check.
std::optional<JniType> JniSignature::ParseField(std::string_view text, std::string* error) {
    std::size_t pos = 0;
    auto type = ReadType(text, pos, false, error);
    if (!type) return std::nullopt;
    if (pos != text.size()) {
        if (error) *error = "field type \"" + std::string(text) + "\" has extra text";
        return std::nullopt;
    }
    return type;
}

// Kinds match exactly, without widening: an int does not fit 'J', and null fits neither a
// primitive nor void.
bool JavaValueFits(const JavaValue& value, const JniType& type) {
    switch (value.GetKind()) {
        case JavaValue::Kind::Bool:
            return type.code == 'Z';
        case JavaValue::Kind::Int:
            return type.code == 'I';
        case JavaValue::Kind::Long:
            return type.code == 'J';
        case JavaValue::Kind::Null:
        case JavaValue::Kind::Object:
            return type.IsReference();
        case JavaValue::Kind::String:
            return type.descriptor == "Ljava/lang/String;" || type.descriptor == "Ljava/lang/CharSequence;" ||
                   type.descriptor == "Ljava/lang/Object;" || type.descriptor == "Ljava/io/Serializable;" ||
                   type.descriptor == "Ljava/lang/Comparable;";
    }
    return false;
}

// A name that already uses slashes comes back unchanged.
std::string ToInternalClassName(std::string_view dottedName) {
    std::string name(dottedName);
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

}  // namespace Engine
