// The Android bridge over JNI. The JNIEnv comes from an injected provider: SDL's
// SDL_AndroidGetJNIEnv on a device, a JVM started through the invocation API on desktop.
// Every call runs in its own local frame, handles kept across calls are global references, and
// every Java exception is described (class, member, the exception's toString), logged and cleared.
#pragma once

#include <jni.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AndroidBridge.h"

namespace Engine {

class JniAndroidBridge final : public AndroidBridge {
public:
    // Gives the JNIEnv of the calling thread, or null when there is none.
    using EnvProvider = std::function<JNIEnv*()>;

    // On Android: JniAndroidBridge([] { return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv()); })
    explicit JniAndroidBridge(EnvProvider envProvider);

    // A provider for a JVM this process already holds; attaches the calling thread when needed.
    static EnvProvider FromJavaVm(JavaVM* vm);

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
    JNIEnv* Env(const std::string& what) const;
    JavaObject Keep(JNIEnv* env, jobject local, const std::string& typeName);
    std::optional<JavaValue> ToValue(JNIEnv* env, jobject local, const JniType& type, const std::string& what);
    std::optional<JavaValue> ToResult(JNIEnv* env, const jvalue& v, const JniType& type, const std::string& what);
    bool ToArgs(JNIEnv* env, const JniSignature& signature, const JavaArgs& args, std::vector<jvalue>& out,
                const std::string& what);

    std::shared_ptr<const EnvProvider> env_;
    int nextObject_ = 1;
};

}  // namespace Engine
