// A parsed JNI type signature ("(ILjava/lang/String;)V"). The bridge checks every call's
// arguments against it, so a wrong argument is a logged error instead of undefined behaviour.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/JavaValue.h"

namespace Engine {

struct JniType {
    // The descriptor's first character: Z B C S I J F D V, L for classes, [ for arrays.
    char code = 'V';
    std::string descriptor;  // "I", "Ljava/lang/String;", "[I"

    bool IsReference() const { return code == 'L' || code == '['; }
    bool IsString() const { return descriptor == "Ljava/lang/String;"; }
    // Dotted class name for L types ("java.lang.String"), the descriptor for arrays.
    std::string ClassName() const;
    // The name JNI's FindClass takes: "java/lang/String" or "[I".
    std::string InternalName() const;
    // Whether the bridge can pass or return this type (booleans, ints, longs, references, void).
    bool IsSupported() const;
};

struct JniSignature {
    std::string text;
    std::vector<JniType> parameters;
    JniType result;

    // Empty with a reason in `error` when the text is not a method signature.
    static std::optional<JniSignature> ParseMethod(std::string_view text, std::string* error = nullptr);
    // A single field type ("I", "Ljava/lang/String;").
    static std::optional<JniType> ParseField(std::string_view text, std::string* error = nullptr);
};

// Whether a value of this kind may travel as this parameter type: null and objects go to any
// reference type (the JNI side checks the object's class before the call), a string only to
// String or one of its supertypes.
bool JavaValueFits(const JavaValue& value, const JniType& type);

// "java.lang.String" -> "java/lang/String"; nested classes keep their '$'.
std::string ToInternalClassName(std::string_view dottedName);

}  // namespace Engine
