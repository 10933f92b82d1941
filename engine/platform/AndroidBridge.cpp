// The checks every bridge call passes before an implementation sees it, and the typed forms.
#include "engine/platform/AndroidBridge.h"

#include <type_traits>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Has static storage because OwnerName returns a reference to it. It stands in for the class name
// in errors about an empty handle.
const std::string kMissingClass = "<missing class>";

// Only writes the log line; the caller still has to return its own empty result. Each refused
// request here passes through it once, since the checks stop at the first failure.
void Fail(std::string_view owner, std::string_view member, std::string_view signature, const std::string& why) {
    Log::Error("Android bridge: " + AndroidBridge::Describe(owner, member, signature) + " failed: " + why);
}

// Turns the expected-result letter into words for the error text. The letters must stay in step
// with those in ResultMatches.
const char* ResultName(char expected) {
    switch (expected) {
        case 'V':
            return "void";
        case 'Z':
            return "boolean";
        case 'I':
            return "int";
        case 'J':
            return "long";
        case 'S':
            return "java.lang.String";
        case 'O':
            return "an object type other than String";
        default:
            return "any";
    }
}

bool ResultMatches(char expected, const JniType& type) {
    switch (expected) {
        case 'V':
        case 'Z':
        case 'I':
        case 'J':
            return type.code == expected;
        case 'S':
            return type.IsString();
        case 'O':
            return type.IsReference() && !type.IsString();
        default:
            return true;
    }
}

// JNI takes names as C strings, so a NUL would silently cut the name short.
bool IsMemberName(std::string_view name) {
    // The length 7 is given explicitly because the set ends in a NUL, which a plain C string would
    // drop. Angle brackets are not in the set, so "<init>" passes and New can share Check.
    return !name.empty() && name.find_first_of(std::string_view(".;[/()\0", 7)) == std::string_view::npos;
}

// Returns a reference into cls or to the constant above, so the result must not outlive cls.
const std::string& OwnerName(const JavaClass& cls) { return cls ? cls.Name() : kMissingClass; }

// Narrows a value to T only when its kind matches; an empty input or another kind gives nullopt
// without a log entry. Failures were logged earlier, so a null string can pass through here as a
// plain empty result.
template <class T>
std::optional<T> As(const std::optional<JavaValue>& v, JavaValue::Kind kind) {
    if (!v || v->GetKind() != kind) return std::nullopt;
    // The branches return different types, so the choice has to be made at compile time. A T other
    // than these three falls through to AsString, so a new type needs its own branch.
    if constexpr (std::is_same_v<T, bool>)
        return v->AsBool();
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return v->AsInt();
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return v->AsLong();
    else
        return v->AsString();
}

// The object counterpart of As: an empty handle stands for both a failed call and a value that is
// not of kind Object.
JavaObject AsObject(const std::optional<JavaValue>& v) {
    if (!v || v->GetKind() != JavaValue::Kind::Object) return {};
    return v->AsObject();
}

}  // namespace

std::string AndroidBridge::Describe(std::string_view owner, std::string_view member, std::string_view signature) {
    std::string text(owner);
    if (!member.empty()) {
        text += '.';
        text += member;
    }
    // A method signature starts with '(' and follows the name directly, while a field descriptor
    // is set off by a space: owner "android.os.Build$VERSION", member "SDK_INT" and type "I" give
    // "android.os.Build$VERSION.SDK_INT I".
    if (!signature.empty() && signature[0] != '(') text += ' ';
    text += signature;
    return text;
}

// Validates a method or constructor request without calling into Java and returns the parsed
// signature for the Do... methods. The order matters: name, syntax, argument count, each argument,
// then the result, with the first failure logged and ending the check. The handle itself is not
// examined; callers do that afterwards.
std::optional<JniSignature> AndroidBridge::Check(std::string_view owner, std::string_view member,
                                                 std::string_view signature, const JavaArgs& args,
                                                 const char* expectedResult) {
    if (!IsMemberName(member)) {
        Fail(owner, member, signature, "\"" + std::string(member) + "\" is not a Java member name");
        return std::nullopt;
    }
    std::string error;
    auto sig = JniSignature::ParseMethod(signature, &error);
    if (!sig) {
        Fail(owner, member, signature, error);
        return std::nullopt;
    }
    // Must come before the loop, which indexes the parameters by argument position. With "(II)V"
    // and one argument this logs "takes 2 arguments, 1 given".
    if (sig->parameters.size() != args.size()) {
        Fail(owner, member, signature,
             "takes " + std::to_string(sig->parameters.size()) + " arguments, " + std::to_string(args.size()) +
                 " given");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const JniType& type = sig->parameters[i];
        // Tested before the value, so that an unsupported parameter type is reported as such and
        // not as a mismatched argument.
        if (!type.IsSupported()) {
            Fail(owner, member, signature, "parameter type " + type.descriptor + " is not supported by the bridge");
            return std::nullopt;
        }
        if (!JavaValueFits(args[i], type)) {
            // Arguments are numbered from 1 in the message, so index 0 is reported as "argument
            // 1".
            Fail(owner, member, signature,
                 "argument " + std::to_string(i + 1) + " is " + JavaValue::KindName(args[i].GetKind()) + " " +
                     args[i].ToText() + ", parameter type is " + type.descriptor);
            return std::nullopt;
        }
    }
    if (!sig->result.IsSupported()) {
        Fail(owner, member, signature, "result type " + sig->result.descriptor + " is not supported by the bridge");
        return std::nullopt;
    }
    // expectedResult points to a single character, not a C string, so only that one is read. Null
    // becomes 'A', which ResultMatches sends to its default case and so accepts.
    char expected = expectedResult ? *expectedResult : 'A';
    if (!ResultMatches(expected, sig->result)) {
        Fail(owner, member, signature, "result type " + sig->result.descriptor + " read as " + ResultName(expected));
        return std::nullopt;
    }
    return sig;
}

JavaClass AndroidBridge::FindClass(std::string_view name) {
    std::string dotted(name);
    // Slashes are converted before the tests, so one set of dot rules covers both forms:
    // "android/content/Intent" becomes "android.content.Intent", and "a//b" becomes "a..b" and is
    // refused.
    for (char& c : dotted)
        if (c == '/') c = '.';
    // The empty test must stay first, because front() and back() need at least one character. The
    // '[' in the set keeps out array descriptors, and the explicit length 8 keeps the final NUL in
    // it.
    if (dotted.empty() || dotted.find_first_of(std::string_view(" ;()[\t\n\0", 8)) != std::string::npos ||
        dotted.front() == '.' || dotted.back() == '.' || dotted.find("..") != std::string::npos) {
        Log::Error("Android bridge: class name \"" + std::string(name) + "\" is not a Java class name");
        return {};
    }
    return DoFindClass(dotted);
}

JavaObject AndroidBridge::New(const JavaClass& cls) { return New(cls, "()V", {}); }

JavaObject AndroidBridge::New(const JavaClass& cls, std::string_view signature, const JavaArgs& args) {
    // A JNI constructor is named "<init>" and has a void result, so a signature such as "()I" is
    // refused here.
    static const char kVoid = 'V';
    auto sig = Check(OwnerName(cls), "<init>", signature, args, &kVoid);
    if (!sig) return {};
    // Tested after Check, so a malformed signature is reported even when the class was not found.
    // DoNew therefore never receives an empty class handle from here.
    if (!cls) {
        Fail(OwnerName(cls), "<init>", signature, "no class handle");
        return {};
    }
    return DoNew(cls, *sig, args);
}

std::optional<JavaValue> AndroidBridge::GetStaticField(const JavaClass& cls, std::string_view name,
                                                       std::string_view type) {
    std::string error;
    auto parsed = JniSignature::ParseField(type, &error);
    // When both the type and the name are bad, the parser's error is the one reported.
    if (!parsed || !IsMemberName(name)) {
        Fail(OwnerName(cls), name, type, parsed ? "\"" + std::string(name) + "\" is not a Java field name" : error);
        return std::nullopt;
    }
    if (!parsed->IsSupported()) {
        Fail(OwnerName(cls), name, type, "field type " + parsed->descriptor + " is not supported by the bridge");
        return std::nullopt;
    }
    if (!cls) {
        Fail(OwnerName(cls), name, type, "no class handle");
        return std::nullopt;
    }
    // The name is copied into a std::string because a string_view need not end in a NUL, which JNI
    // names require.
    return DoGetStaticField(cls, std::string(name), *parsed);
}

std::optional<bool> AndroidBridge::GetStaticBool(const JavaClass& cls, std::string_view name) {
    // The descriptor is fixed to match T, so the caller cannot ask for one type and read another.
    // The other typed getters work the same way.
    return As<bool>(GetStaticField(cls, name, "Z"), JavaValue::Kind::Bool);
}

std::optional<std::int32_t> AndroidBridge::GetStaticInt(const JavaClass& cls, std::string_view name) {
    return As<std::int32_t>(GetStaticField(cls, name, "I"), JavaValue::Kind::Int);
}

std::optional<std::int64_t> AndroidBridge::GetStaticLong(const JavaClass& cls, std::string_view name) {
    return As<std::int64_t>(GetStaticField(cls, name, "J"), JavaValue::Kind::Long);
}

std::optional<std::string> AndroidBridge::GetStaticString(const JavaClass& cls, std::string_view name) {
    return As<std::string>(GetStaticField(cls, name, "Ljava/lang/String;"), JavaValue::Kind::String);
}

JavaObject AndroidBridge::GetStaticObject(const JavaClass& cls, std::string_view name, std::string_view type) {
    // The descriptor comes from the caller, so a value of another kind, such as an int read with
    // "I", gives an empty handle.
    return AsObject(GetStaticField(cls, name, type));
}

namespace {
// Named constants because the expected result is passed by address, which leaves null free to mean
// that any result is accepted.
const char kV = 'V', kZ = 'Z', kI = 'I', kJ = 'J', kS = 'S', kO = 'O';
}

std::optional<JavaValue> AndroidBridge::CallStatic(const JavaClass& cls, std::string_view method,
                                                   std::string_view signature, const JavaArgs& args) {
    // Null skips only the comparison with an expected type; a result type the bridge does not
    // support is still refused.
    return CallStaticChecked(cls, method, signature, args, nullptr);
}

// The common path of every static call: Check, then the handle, then the implementation. The typed
// forms differ only in the letter they pass and how they unwrap the value.
std::optional<JavaValue> AndroidBridge::CallStaticChecked(const JavaClass& cls, std::string_view method,
                                                          std::string_view signature, const JavaArgs& args,
                                                          const char* expected) {
    auto sig = Check(OwnerName(cls), method, signature, args, expected);
    if (!sig) return std::nullopt;
    if (!cls) {
        Fail(OwnerName(cls), method, signature, "no class handle");
        return std::nullopt;
    }
    return DoCallStatic(cls, std::string(method), *sig, args);
}

bool AndroidBridge::CallStaticVoid(const JavaClass& cls, std::string_view method, std::string_view signature,
                                   const JavaArgs& args) {
    // Success is judged by whether a value came back, so DoCallStatic must return a non-empty
    // optional for a void method that completed.
    return CallStaticChecked(cls, method, signature, args, &kV).has_value();
}

std::optional<bool> AndroidBridge::CallStaticBool(const JavaClass& cls, std::string_view method,
                                                  std::string_view signature, const JavaArgs& args) {
    return As<bool>(CallStaticChecked(cls, method, signature, args, &kZ), JavaValue::Kind::Bool);
}

std::optional<std::int32_t> AndroidBridge::CallStaticInt(const JavaClass& cls, std::string_view method,
                                                         std::string_view signature, const JavaArgs& args) {
    return As<std::int32_t>(CallStaticChecked(cls, method, signature, args, &kI), JavaValue::Kind::Int);
}

std::optional<std::int64_t> AndroidBridge::CallStaticLong(const JavaClass& cls, std::string_view method,
                                                          std::string_view signature, const JavaArgs& args) {
    return As<std::int64_t>(CallStaticChecked(cls, method, signature, args, &kJ), JavaValue::Kind::Long);
}

std::optional<std::string> AndroidBridge::CallStaticString(const JavaClass& cls, std::string_view method,
                                                           std::string_view signature, const JavaArgs& args) {
    return As<std::string>(CallStaticChecked(cls, method, signature, args, &kS), JavaValue::Kind::String);
}

JavaObject AndroidBridge::CallStaticObject(const JavaClass& cls, std::string_view method, std::string_view signature,
                                           const JavaArgs& args) {
    // kO refuses a String result before the call is made; those go through CallStaticString.
    return AsObject(CallStaticChecked(cls, method, signature, args, &kO));
}

std::optional<JavaValue> AndroidBridge::Call(const JavaObject& target, std::string_view method,
                                             std::string_view signature, const JavaArgs& args) {
    return CallChecked(target, method, signature, args, nullptr);
}

// The instance counterpart of CallStaticChecked, with the same order of checks.
std::optional<JavaValue> AndroidBridge::CallChecked(const JavaObject& target, std::string_view method,
                                                    std::string_view signature, const JavaArgs& args,
                                                    const char* expected) {
    // A null target has no type to name, so its label identifies it in any error that Check logs.
    auto sig = Check(target ? target.TypeName() : target.Label(), method, signature, args, expected);
    if (!sig) return std::nullopt;
    if (!target) {
        Fail("null", method, signature, "called on a null object");
        return std::nullopt;
    }
    return DoCall(target, std::string(method), *sig, args);
}

bool AndroidBridge::CallVoid(const JavaObject& target, std::string_view method, std::string_view signature,
                             const JavaArgs& args) {
    // As with CallStaticVoid, DoCall must return a non-empty optional when a void method
    // completes.
    return CallChecked(target, method, signature, args, &kV).has_value();
}

std::optional<bool> AndroidBridge::CallBool(const JavaObject& target, std::string_view method,
                                            std::string_view signature, const JavaArgs& args) {
    return As<bool>(CallChecked(target, method, signature, args, &kZ), JavaValue::Kind::Bool);
}

std::optional<std::int32_t> AndroidBridge::CallInt(const JavaObject& target, std::string_view method,
                                                   std::string_view signature, const JavaArgs& args) {
    return As<std::int32_t>(CallChecked(target, method, signature, args, &kI), JavaValue::Kind::Int);
}

std::optional<std::int64_t> AndroidBridge::CallLong(const JavaObject& target, std::string_view method,
                                                    std::string_view signature, const JavaArgs& args) {
    return As<std::int64_t>(CallChecked(target, method, signature, args, &kJ), JavaValue::Kind::Long);
}

std::optional<std::string> AndroidBridge::CallString(const JavaObject& target, std::string_view method,
                                                     std::string_view signature, const JavaArgs& args) {
    return As<std::string>(CallChecked(target, method, signature, args, &kS), JavaValue::Kind::String);
}

JavaObject AndroidBridge::CallObject(const JavaObject& target, std::string_view method, std::string_view signature,
                                     const JavaArgs& args) {
    return AsObject(CallChecked(target, method, signature, args, &kO));
}

}  // namespace Engine
