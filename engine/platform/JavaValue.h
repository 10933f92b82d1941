// One typed value crossing the Android bridge: an argument or a result. Each kind maps to
// exactly one JNI type, so a call's arguments are checked against its signature before it runs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "engine/platform/JavaObject.h"

namespace Engine {

class JavaValue {
public:
    enum class Kind { Null, Bool, Int, Long, String, Object };

    JavaValue() = default;  // null
    static JavaValue Bool(bool v) { return JavaValue(v); }
    static JavaValue Int(std::int32_t v) { return JavaValue(v); }
    static JavaValue Long(std::int64_t v) { return JavaValue(v); }
    static JavaValue String(std::string v) { return JavaValue(std::move(v)); }
    // An empty handle becomes null.
    static JavaValue Object(JavaObject v);

    Kind GetKind() const { return static_cast<Kind>(value_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    // Reading the wrong kind is a bug in the caller and asserts.
    bool AsBool() const;
    std::int32_t AsInt() const;
    std::int64_t AsLong() const;
    const std::string& AsString() const;
    const JavaObject& AsObject() const;

    // Stable text: 7, 7L, true, "quoted \"text\"", null, or an object's label.
    std::string ToText() const;

    static const char* KindName(Kind kind);

private:
    template <class T>
    explicit JavaValue(T v) : value_(std::in_place_type<T>, std::move(v)) {}

    std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::string, JavaObject> value_;
};

// Short names for call sites: bridge.CallStaticVoid(cls, "Cancel", "(I)V", {JInt(id)}).
inline JavaValue JBool(bool v) { return JavaValue::Bool(v); }
inline JavaValue JInt(std::int32_t v) { return JavaValue::Int(v); }
inline JavaValue JLong(std::int64_t v) { return JavaValue::Long(v); }
inline JavaValue JString(std::string v) { return JavaValue::String(std::move(v)); }
inline JavaValue JObject(JavaObject v) { return JavaValue::Object(std::move(v)); }
inline JavaValue JNull() { return JavaValue(); }
// A pointer would silently become a bool.
JavaValue JBool(const char*) = delete;

// Quotes text the way recorded calls show it.
std::string QuoteJavaText(const std::string& text);

}  // namespace Engine
