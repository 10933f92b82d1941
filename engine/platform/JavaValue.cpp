// Text forms of bridge values, shared by the log lines and the recorded calls.
#include "engine/platform/JavaValue.h"

#include <cassert>
#include <cstdio>

namespace Engine {

// Builds object values, reads each kind back and renders values as text for logs and recorded
// calls. The factory turns an empty handle into null, so callers meet one form of "nothing"
// instead of two. The readers insist on the exact kind, and ToText picks its reader by that same
// kind, so its own reads cannot mismatch.
JavaValue JavaValue::Object(JavaObject v) {
    if (!v) return JavaValue();
    return JavaValue(std::move(v));
}

// With NDEBUG the assert is compiled out and std::get throws std::bad_variant_access instead, so a
// wrong kind is not reinterpreted. The other readers behave the same way.
bool JavaValue::AsBool() const {
    assert(GetKind() == Kind::Bool);
    return std::get<bool>(value_);
}

std::int32_t JavaValue::AsInt() const {
    assert(GetKind() == Kind::Int);
    return std::get<std::int32_t>(value_);
}

// Ints are not widened: a value made with JInt(7) fails here.
std::int64_t JavaValue::AsLong() const {
    assert(GetKind() == Kind::Long);
    return std::get<std::int64_t>(value_);
}

const std::string& JavaValue::AsString() const {
    assert(GetKind() == Kind::String);
    return std::get<std::string>(value_);
}

const JavaObject& JavaValue::AsObject() const {
    assert(GetKind() == Kind::Object);
    return std::get<JavaObject>(value_);
}

const char* JavaValue::KindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "boolean";
        case Kind::Int:
            return "int";
        case Kind::Long:
            return "long";
        case Kind::String:
            return "string";
        case Kind::Object:
            return "object";
    }
    return "?";
}

std::string QuoteJavaText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be
                // negative, count as control characters and be escaped.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string JavaValue::ToText() const {
    switch (GetKind()) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return AsBool() ? "true" : "false";
        case Kind::Int:
            return std::to_string(AsInt());
        case Kind::Long:
            // The suffix keeps a long 7 ("7L") distinct from an int 7 ("7") in recorded calls.
            return std::to_string(AsLong()) + "L";
        case Kind::String:
            return QuoteJavaText(AsString());
        case Kind::Object:
            return AsObject().Label();
    }
    return "?";
}

}  // namespace Engine
