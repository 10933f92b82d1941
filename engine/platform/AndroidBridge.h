// The runtime's bridge to Android classes: classes by name, new instances, static fields, static
// and instance calls with explicit JNI signatures and typed arguments. A failure (missing class
// or method, wrong argument, Java exception) logs an error naming class and member and gives an
// empty result; nothing here throws or crashes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/JavaClass.h"
#include "engine/platform/JavaObject.h"
#include "engine/platform/JavaValue.h"
#include "engine/platform/JniSignature.h"

namespace Engine {

using JavaArgs = std::vector<JavaValue>;

// Example:
//   auto intentClass = bridge.FindClass("android.content.Intent");
//   auto intent = bridge.New(intentClass);
//   auto action = bridge.GetStaticString(intentClass, "ACTION_SEND");
//   bridge.CallObject(intent, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;", {JString(*action)});
//
// Typed results are empty (nullopt, an empty handle, false for void calls) when the call failed;
// a Java null string or object also reads as empty, without an error. All calls belong on the
// thread that owns the bridge (the game's main thread).
class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;

    // Dotted ("android.os.Build$VERSION") or slashed names.
    JavaClass FindClass(std::string_view name);

    // A new instance through the constructor with this signature ("()V", "(Ljava/lang/String;)V").
    JavaObject New(const JavaClass& cls);
    JavaObject New(const JavaClass& cls, std::string_view signature, const JavaArgs& args);

    // Static fields; `type` is the field's descriptor ("I", "Lorg/libsdl/app/SDLActivity;").
    std::optional<JavaValue> GetStaticField(const JavaClass& cls, std::string_view name, std::string_view type);
    std::optional<bool> GetStaticBool(const JavaClass& cls, std::string_view name);
    std::optional<std::int32_t> GetStaticInt(const JavaClass& cls, std::string_view name);
    std::optional<std::int64_t> GetStaticLong(const JavaClass& cls, std::string_view name);
    std::optional<std::string> GetStaticString(const JavaClass& cls, std::string_view name);
    JavaObject GetStaticObject(const JavaClass& cls, std::string_view name, std::string_view type);

    // Static methods. The typed forms also check the signature's result type.
    std::optional<JavaValue> CallStatic(const JavaClass& cls, std::string_view method, std::string_view signature,
                                        const JavaArgs& args = {});
    bool CallStaticVoid(const JavaClass& cls, std::string_view method, std::string_view signature,
                        const JavaArgs& args = {});
    std::optional<bool> CallStaticBool(const JavaClass& cls, std::string_view method, std::string_view signature,
                                       const JavaArgs& args = {});
    std::optional<std::int32_t> CallStaticInt(const JavaClass& cls, std::string_view method, std::string_view signature,
                                              const JavaArgs& args = {});
    std::optional<std::int64_t> CallStaticLong(const JavaClass& cls, std::string_view method,
                                               std::string_view signature, const JavaArgs& args = {});
    std::optional<std::string> CallStaticString(const JavaClass& cls, std::string_view method,
                                                std::string_view signature, const JavaArgs& args = {});
    JavaObject CallStaticObject(const JavaClass& cls, std::string_view method, std::string_view signature,
                                const JavaArgs& args = {});

    // Instance methods, dispatched on the object's actual class.
    std::optional<JavaValue> Call(const JavaObject& target, std::string_view method, std::string_view signature,
                                  const JavaArgs& args = {});
    bool CallVoid(const JavaObject& target, std::string_view method, std::string_view signature,
                  const JavaArgs& args = {});
    std::optional<bool> CallBool(const JavaObject& target, std::string_view method, std::string_view signature,
                                 const JavaArgs& args = {});
    std::optional<std::int32_t> CallInt(const JavaObject& target, std::string_view method, std::string_view signature,
                                        const JavaArgs& args = {});
    std::optional<std::int64_t> CallLong(const JavaObject& target, std::string_view method, std::string_view signature,
                                         const JavaArgs& args = {});
    std::optional<std::string> CallString(const JavaObject& target, std::string_view method, std::string_view signature,
                                          const JavaArgs& args = {});
    JavaObject CallObject(const JavaObject& target, std::string_view method, std::string_view signature,
                          const JavaArgs& args = {});

    // "android.content.Intent.setAction(Ljava/lang/String;)Landroid/content/Intent;": how errors
    // name a member.
    static std::string Describe(std::string_view owner, std::string_view member, std::string_view signature);

protected:
    // Implementations get names in dotted form and arguments that fit the parsed signature. They
    // log their own failures (with Describe) and return empty.
    virtual JavaClass DoFindClass(const std::string& name) = 0;
    virtual JavaObject DoNew(const JavaClass& cls, const JniSignature& signature, const JavaArgs& args) = 0;
    virtual std::optional<JavaValue> DoGetStaticField(const JavaClass& cls, const std::string& name,
                                                      const JniType& type) = 0;
    virtual std::optional<JavaValue> DoCallStatic(const JavaClass& cls, const std::string& method,
                                                  const JniSignature& signature, const JavaArgs& args) = 0;
    virtual std::optional<JavaValue> DoCall(const JavaObject& target, const std::string& method,
                                            const JniSignature& signature, const JavaArgs& args) = 0;

private:
    std::optional<JniSignature> Check(std::string_view owner, std::string_view member, std::string_view signature,
                                      const JavaArgs& args, const char* expectedResult);
    std::optional<JavaValue> CallStaticChecked(const JavaClass& cls, std::string_view method,
                                               std::string_view signature, const JavaArgs& args, const char* expected);
    std::optional<JavaValue> CallChecked(const JavaObject& target, std::string_view method, std::string_view signature,
                                         const JavaArgs& args, const char* expected);
};

}  // namespace Engine
