// The desktop stand-in for Android: records every bridge call in a stable text form, logs it at
// info level and answers with scripted or default results, so game code runs on Linux and tests
// can compare call lists.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/AndroidBridge.h"

namespace Engine {

struct AndroidCall {
    enum class Kind { FindClass, New, GetStatic, CallStatic, Call };

    Kind kind = Kind::FindClass;
    std::string className;  // the class, or for instance calls the object's declared type
    std::string target;  // the object's label, for instance calls
    std::string member;  // method or field; "<init>" for New
    std::string signature;  // method signature or field type
    std::vector<std::string> args;  // JavaValue::ToText of each argument

    // "findClass android.content.Intent", "new android.content.Intent ()V ()",
    // "getStatic android.os.Build$VERSION.SDK_INT I",
    // "callStatic com.example.Plugin.Cancel (I)V (3)",
    // "call android.content.Intent#1.setType (Ljava/lang/String;)Landroid/content/Intent; (\"image/png\")"
    std::string ToText() const;
};

class RecordingAndroidBridge final : public AndroidBridge {
public:
    RecordingAndroidBridge();

    // Scripted answers, by dotted class name and member. Unscripted reads and calls give false,
    // 0, an empty string, or a fresh handle of the declared type ("android.net.Uri#3").
    void SetStaticField(const std::string& className, const std::string& field, JavaValue value);
    void SetResult(const std::string& className, const std::string& method, JavaValue value);
    // FindClass of this class fails as a missing class does on a device.
    void SetMissingClass(const std::string& className);
    // Calls of this method fail as if it threw; pass "<init>" for constructors.
    void SetThrowing(const std::string& className, const std::string& member);

    const std::vector<AndroidCall>& Calls() const { return calls_; }
    std::vector<std::string> CallTexts() const;
    void ClearCalls() { calls_.clear(); }

    // The default platform version answered for android.os.Build$VERSION.SDK_INT.
    static constexpr std::int32_t kDefaultSdkInt = 30;

protected:
    JavaClass DoFindClass(const std::string& name) override;
    JavaObject DoNew(const JavaClass& cls, const JniSignature& signature, const JavaArgs& args) override;
    std::optional<JavaValue> DoGetStaticField(const JavaClass& cls, const std::string& name,
                                              const JniType& type) override;
    std::optional<JavaValue> DoCallStatic(const JavaClass& cls, const std::string& method,
                                          const JniSignature& signature, const JavaArgs& args) override;
    std::optional<JavaValue> DoCall(const JavaObject& target, const std::string& method, const JniSignature& signature,
                                    const JavaArgs& args) override;

private:
    void Record(AndroidCall call);
    std::optional<JavaValue> Answer(const std::string& className, const std::string& member,
                                    const std::string& signature, const JniType& resultType);
    JavaObject MakeObject(const std::string& typeName);

    std::vector<AndroidCall> calls_;
    std::map<std::string, JavaValue> fields_;
    std::map<std::string, JavaValue> results_;
    std::set<std::string> missingClasses_;
    std::set<std::string> throwing_;
    int nextObject_ = 1;
};

}  // namespace Engine
