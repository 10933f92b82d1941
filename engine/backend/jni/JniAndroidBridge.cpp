// JNI bridge: local frames per call, global references for handles, exceptions logged and cleared.
#include "engine/backend/jni/JniAndroidBridge.h"

#include <utility>

#include "engine/backend/jni/JniText.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

using EnvProvider = JniAndroidBridge::EnvProvider;

// Owns one JNI global reference and deletes it when the last handle to it goes. It keeps the
// shared provider rather than a JNIEnv, because a JNIEnv belongs to one thread and the last handle
// may be dropped on another, or after the bridge itself is gone.
class JniRef final : public JavaRef {
public:
    JniRef(std::string typeName, std::string label, std::shared_ptr<const EnvProvider> env, jobject global)
        : JavaRef(std::move(typeName), std::move(label)), env_(std::move(env)), global_(global) {}
    ~JniRef() override {
        // The provider is called without a test for an empty function: a JniRef is made only after
        // Env() got an environment from this same provider.
        if (JNIEnv* env = (*env_)()) env->DeleteGlobalRef(global_);
    }
    jobject Get() const { return global_; }

private:
    std::shared_ptr<const EnvProvider> env_;
    jobject global_;
};

// Gives the reference behind a handle, or null for an empty handle and for a JavaRef of another
// kind; callers turn that null into a refusal. The result is borrowed, so the handle must stay
// alive while it is used.
jobject RefOf(JavaRef* ref) {
    auto* jni = dynamic_cast<JniRef*>(ref);
    return jni ? jni->Get() : nullptr;
}

// Everything a call creates lives in this frame and goes when it closes.
class LocalFrame {
public:
    // A failed push leaves an OutOfMemoryError pending, so it is cleared here and the caller has
    // only Ok() to look at. The frame then stays unopened, and the destructor must not pop it, or
    // it would close a frame that belongs to someone else.
    LocalFrame(JNIEnv* env, std::size_t capacity) : env_(env) {
        ok_ = env_->PushLocalFrame(static_cast<jint>(capacity)) == 0;
        if (!ok_) env_->ExceptionClear();
    }
    ~LocalFrame() {
        // Null means no local reference is carried out of the frame. Whatever must outlive the
        // call has to be a global reference or a plain C++ value by now.
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    // A copy would pop the same frame twice.
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool Ok() const { return ok_; }

private:
    JNIEnv* env_;
    bool ok_ = false;
};

// Copies the characters out, so nothing has to be released afterwards. The length counts UTF-16
// units, not characters: one emoji counts as 2. The string must not be null; callers test for that
// first.
std::string ReadString(JNIEnv* env, jstring text) {
    jsize length = env->GetStringLength(text);
    std::u16string buffer(static_cast<std::size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(buffer.data()));
    return Utf16ToUtf8(buffer);
}

// toString of a throwable and of up to two causes; clears whatever describing it throws.
std::string DescribeThrowable(JNIEnv* env, jthrowable error) {
    std::string text;
    jthrowable current = error;
    // Walks the cause chain at most three deep, giving for instance "A, caused by B, caused by C".
    // The limit also ends a chain of causes that runs in a circle.
    for (int depth = 0; depth < 3 && current != nullptr; ++depth) {
        jclass cls = env->GetObjectClass(current);
        jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
        jmethodID getCause = env->GetMethodID(cls, "getCause", "()Ljava/lang/Throwable;");
        if (env->ExceptionCheck() || toString == nullptr || getCause == nullptr) {
            env->ExceptionClear();
            // What was gathered before the failure is kept: if the second throwable cannot be
            // described, the text of the first is still returned.
            return text.empty() ? "an exception that could not be described" : text;
        }
        auto line = static_cast<jstring>(env->CallObjectMethod(current, toString));
        if (env->ExceptionCheck() || line == nullptr) {
            env->ExceptionClear();
            return text.empty() ? "an exception that could not be described" : text;
        }
        if (depth > 0) text += ", caused by ";
        text += ReadString(env, line);
        auto cause = static_cast<jthrowable>(env->CallObjectMethod(current, getCause));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            cause = nullptr;
        }
        // A throwable that names itself as its cause would otherwise be printed again until the
        // depth limit.
        const bool selfCaused = cause != nullptr && env->IsSameObject(cause, current);
        env->DeleteLocalRef(line);
        env->DeleteLocalRef(cls);
        // The first throwable belongs to Threw(), which releases it; the later ones were fetched
        // here. They are released by hand because Env() can get here before a LocalFrame is open.
        if (current != error) env->DeleteLocalRef(current);
        current = selfCaused ? nullptr : cause;
    }
    // After three full turns this holds a fourth throwable that was fetched but not described.
    if (current != nullptr && current != error) env->DeleteLocalRef(current);
    return text;
}

// True, after logging and clearing it, when a Java exception is pending.
bool Threw(JNIEnv* env, const std::string& what) {
    // Each step that may throw is followed by this test, since most JNI functions must not be
    // called while an exception is pending.
    if (!env->ExceptionCheck()) return false;
    // The throwable has to be fetched before the clear, which forgets it, and the clear has to
    // come before the description, which calls Java methods itself.
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = error ? DescribeThrowable(env, error) : "unknown exception";
    if (error) env->DeleteLocalRef(error);
    Log::Error("Android bridge: " + what + " failed: " + text);
    return true;
}

// Bad UTF-8 costs a warning, not the call. The length is passed along, so zero characters inside
// the text survive. The result is null with an exception pending when Java has no memory left;
// ToArgs() tests for it right after.
jstring NewJavaString(JNIEnv* env, const std::string& text, const std::string& what) {
    bool valid = true;
    std::u16string wide = Utf8ToUtf16(text, &valid);
    if (!valid) Log::Warning("Android bridge: " + what + ": invalid UTF-8 in a string argument, replaced by U+FFFD");
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
}

}  // namespace

// The provider is held by a shared pointer because the references handed out share it with the
// bridge.
JniAndroidBridge::JniAndroidBridge(EnvProvider envProvider)
    : env_(std::make_shared<const EnvProvider>(std::move(envProvider))) {}

// The returned function holds the bare VM pointer, so the VM must outlive it. GetEnv answers for a
// thread that is already attached; only when it fails is the thread attached.
JniAndroidBridge::EnvProvider JniAndroidBridge::FromJavaVm(JavaVM* vm) {
    return [vm]() -> JNIEnv* {
        if (vm == nullptr) return nullptr;
        JNIEnv* env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
#ifdef __ANDROID__
        // Android's jni.h takes a JNIEnv** here, the desktop JDK's takes a void**, hence the two
        // spellings of one call.
        if (vm->AttachCurrentThread(&env, nullptr) == JNI_OK) return env;
#else
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) return env;
#endif
        return nullptr;
    };
}

// The gate that the Do... methods pass first. It comes before their LocalFrame, which needs a
// non-null environment.
JNIEnv* JniAndroidBridge::Env(const std::string& what) const {
    JNIEnv* env = *env_ ? (*env_)() : nullptr;
    if (env == nullptr) {
        Log::Error("Android bridge: " + what + " failed: no JNI environment on this thread");
        return nullptr;
    }
    // An exception left over from other code would otherwise be blamed on the coming call, or make
    // its first JNI functions invalid. It is logged under its own text and the call goes on.
    if (env->ExceptionCheck()) Threw(env, "an earlier call outside the bridge");
    return env;
}

// Turns a local reference into a handle that survives the caller's frame, so it must run while
// that frame is open. The label numbers the objects of this bridge in one sequence across types:
// after "android.view.View#1" a kept Intent gets "#2". On failure the handle is empty and no
// number is used up.
JavaObject JniAndroidBridge::Keep(JNIEnv* env, jobject local, const std::string& typeName) {
    jobject global = env->NewGlobalRef(local);
    if (global == nullptr) {
        env->ExceptionClear();
        Log::Error("Android bridge: no global reference left for a " + typeName);
        return {};
    }
    return JavaObject(std::make_shared<JniRef>(typeName, typeName + "#" + std::to_string(nextObject_++), env_, global));
}

// Keeps two kinds of nothing apart: a Java null is a good result and comes back as a default
// JavaValue, while nullopt means the call failed. A kept object carries the type declared in the
// signature as its name, not its runtime class.
std::optional<JavaValue> JniAndroidBridge::ToValue(JNIEnv* env, jobject local, const JniType& type,
                                                   const std::string& what) {
    if (local == nullptr) return JavaValue();
    if (type.IsString()) return JString(ReadString(env, static_cast<jstring>(local)));
    JavaObject kept = Keep(env, local, type.ClassName());
    if (!kept) {
        Log::Error("Android bridge: " + what + " failed: its result could not be kept");
        return std::nullopt;
    }
    return JObject(std::move(kept));
}

// Fills one jvalue per argument, in order. The signature must have a parameter for each argument,
// as both are read by the same index, and the kinds must already fit the parameter types, as the
// slot is chosen by the argument's kind alone. Strings made here are local references in the
// caller's frame, which must stay open until the Java call is over.
bool JniAndroidBridge::ToArgs(JNIEnv* env, const JniSignature& signature, const JavaArgs& args,
                              std::vector<jvalue>& out, const std::string& what) {
    // With no arguments the vector is empty and its data() may be null; the JNI call reads no
    // argument then.
    out.assign(args.size(), jvalue{});
    for (std::size_t i = 0; i < args.size(); ++i) {
        const JavaValue& arg = args[i];
        const JniType& type = signature.parameters[i];
        // Counted from one in the log, so index 0 is "argument 1".
        const std::string which = "argument " + std::to_string(i + 1);
        switch (arg.GetKind()) {
            case JavaValue::Kind::Null:
                out[i].l = nullptr;
                break;
            case JavaValue::Kind::Bool:
                out[i].z = arg.AsBool() ? JNI_TRUE : JNI_FALSE;
                break;
            case JavaValue::Kind::Int:
                out[i].i = arg.AsInt();
                break;
            case JavaValue::Kind::Long:
                out[i].j = arg.AsLong();
                break;
            case JavaValue::Kind::String:
                out[i].l = NewJavaString(env, arg.AsString(), what);
                // Tested inside the loop, because the next argument makes JNI calls of its own.
                if (Threw(env, what + " (" + which + ")")) return false;
                break;
            case JavaValue::Kind::Object: {
                // Null both for an empty handle and for an object of some other bridge; either
                // would reach Java as a plain null if it were let through.
                jobject obj = RefOf(arg.AsObject().Ref());
                if (obj == nullptr) {
                    Log::Error("Android bridge: " + what + " failed: " + which + " " + arg.ToText() +
                               " does not belong to this bridge");
                    return false;
                }
                // A wrong class here would be undefined behaviour inside the JVM, not an exception.
                jclass expected = env->FindClass(type.InternalName().c_str());
                // Threw() stands first so that a pending exception is cleared whether or not the
                // class came back.
                if (Threw(env, what + " (class of " + which + ")") || expected == nullptr) return false;
                // Subclasses and implementers of an interface pass too, as they would in a Java
                // call.
                if (!env->IsInstanceOf(obj, expected)) {
                    Log::Error("Android bridge: " + what + " failed: " + which + " " + arg.ToText() + " is not a " +
                               type.ClassName());
                    return false;
                }
                // Borrowed from the handle in the argument list, which therefore has to live until
                // the call returns.
                out[i].l = obj;
                break;
            }
        }
    }
    return true;
}

namespace {
// The one error line of a call that is refused before it reaches Java.
void LogRefusal(const std::string& what, const char* reason) {
    Log::Error("Android bridge: " + what + " failed: " + reason);
}
}  // namespace

// Looks the class up and keeps it as a global reference, since the local one dies with the frame.
// Its label is the bare name, without the number that objects get.
JavaClass JniAndroidBridge::DoFindClass(const std::string& name) {
    const std::string what = "class " + name;
    JNIEnv* env = Env(what);
    if (env == nullptr) return {};
    LocalFrame frame(env, 8);
    if (!frame.Ok()) {
        LogRefusal(what, "no room for local references");
        return {};
    }
    jclass cls = env->FindClass(ToInternalClassName(name).c_str());
    if (Threw(env, what) || cls == nullptr) return {};
    // Holding the class also keeps the JVM from unloading it, so the member ids looked up through
    // it stay valid while they are used.
    jobject global = env->NewGlobalRef(cls);
    if (global == nullptr) {
        env->ExceptionClear();
        Log::Error("Android bridge: " + what + " failed: no global reference left");
        return {};
    }
    return JavaClass(name, std::make_shared<JniRef>(name, name, env_, global));
}

// Runs the steps the call methods share: environment, local frame, handle, member id, arguments,
// call, exception test. An early return on any step gives an empty handle, and the frame's
// destructor cleans up.
JavaObject JniAndroidBridge::DoNew(const JavaClass& cls, const JniSignature& signature, const JavaArgs& args) {
    const std::string what = Describe(cls.Name(), "<init>", signature.text);
    JNIEnv* env = Env(what);
    if (env == nullptr) return {};
    // An argument makes at most one local reference, a string or the class it is checked against,
    // so two per argument leave room; the 8 are for the result and for describing an exception.
    // Three arguments ask for 14.
    LocalFrame frame(env, args.size() * 2 + 8);
    if (!frame.Ok()) {
        LogRefusal(what, "no room for local references");
        return {};
    }
    auto jcls = static_cast<jclass>(RefOf(cls.Ref()));
    if (jcls == nullptr) {
        LogRefusal(what, "the class does not belong to this bridge");
        return {};
    }
    // JNI names constructors "<init>" and gives them the return type V.
    jmethodID ctor = env->GetMethodID(jcls, "<init>", signature.text.c_str());
    if (Threw(env, what) || ctor == nullptr) return {};
    std::vector<jvalue> jargs;
    if (!ToArgs(env, signature, args, jargs, what)) return {};
    jobject obj = env->NewObjectA(jcls, ctor, jargs.data());
    if (Threw(env, what) || obj == nullptr) return {};
    // Must happen before the frame closes, which would free the new object's local reference.
    return Keep(env, obj, cls.Name());
}

std::optional<JavaValue> JniAndroidBridge::DoGetStaticField(const JavaClass& cls, const std::string& name,
                                                            const JniType& type) {
    const std::string what = Describe(cls.Name(), name, type.descriptor);
    JNIEnv* env = Env(what);
    if (env == nullptr) return std::nullopt;
    LocalFrame frame(env, 8);
    if (!frame.Ok()) {
        LogRefusal(what, "no room for local references");
        return {};
    }
    auto jcls = static_cast<jclass>(RefOf(cls.Ref()));
    if (jcls == nullptr) {
        LogRefusal(what, "the class does not belong to this bridge");
        return {};
    }
    jfieldID field = env->GetStaticFieldID(jcls, name.c_str(), type.descriptor.c_str());
    // The lookup can run the class's static initializer, so what that throws ends up here as well
    // as a missing field.
    if (Threw(env, what) || field == nullptr) return std::nullopt;
    switch (type.code) {
        case 'Z':
            return JBool(env->GetStaticBooleanField(jcls, field) == JNI_TRUE);
        case 'I':
            return JInt(env->GetStaticIntField(jcls, field));
        case 'J':
            return JLong(env->GetStaticLongField(jcls, field));
        default:
            break;
    }
    jobject value = env->GetStaticObjectField(jcls, field);
    if (Threw(env, what)) return std::nullopt;
    return ToValue(env, value, type, what);
}

namespace {

// One call through the JNI function family that matches the result type.
jvalue InvokeStatic(JNIEnv* env, jclass cls, jmethodID method, char result, const jvalue* args) {
    jvalue v{};
    switch (result) {
        case 'V':
            env->CallStaticVoidMethodA(cls, method, args);
            break;
        case 'Z':
            v.z = env->CallStaticBooleanMethodA(cls, method, args);
            break;
        case 'I':
            v.i = env->CallStaticIntMethodA(cls, method, args);
            break;
        case 'J':
            v.j = env->CallStaticLongMethodA(cls, method, args);
            break;
        default:
            v.l = env->CallStaticObjectMethodA(cls, method, args);
            break;
    }
    return v;
}

// As InvokeStatic, but dispatched on the object: an override in its class is what runs.
jvalue InvokeInstance(JNIEnv* env, jobject obj, jmethodID method, char result, const jvalue* args) {
    jvalue v{};
    switch (result) {
        case 'V':
            env->CallVoidMethodA(obj, method, args);
            break;
        case 'Z':
            v.z = env->CallBooleanMethodA(obj, method, args);
            break;
        case 'I':
            v.i = env->CallIntMethodA(obj, method, args);
            break;
        case 'J':
            v.j = env->CallLongMethodA(obj, method, args);
            break;
        default:
            v.l = env->CallObjectMethodA(obj, method, args);
            break;
    }
    return v;
}

}  // namespace

// Reads back the union member that the Invoke functions wrote. A void call gives an engaged
// optional with a default JavaValue, so that success differs from the nullopt of a failure.
std::optional<JavaValue> JniAndroidBridge::ToResult(JNIEnv* env, const jvalue& v, const JniType& type,
                                                    const std::string& what) {
    switch (type.code) {
        case 'V':
            return JavaValue();
        case 'Z':
            return JBool(v.z == JNI_TRUE);
        case 'I':
            return JInt(v.i);
        case 'J':
            return JLong(v.j);
        default:
            return ToValue(env, v.l, type, what);
    }
}

std::optional<JavaValue> JniAndroidBridge::DoCallStatic(const JavaClass& cls, const std::string& method,
                                                        const JniSignature& signature, const JavaArgs& args) {
    const std::string what = Describe(cls.Name(), method, signature.text);
    JNIEnv* env = Env(what);
    if (env == nullptr) return std::nullopt;
    LocalFrame frame(env, args.size() * 2 + 8);
    if (!frame.Ok()) {
        LogRefusal(what, "no room for local references");
        return {};
    }
    auto jcls = static_cast<jclass>(RefOf(cls.Ref()));
    if (jcls == nullptr) {
        LogRefusal(what, "the class does not belong to this bridge");
        return {};
    }
    jmethodID mid = env->GetStaticMethodID(jcls, method.c_str(), signature.text.c_str());
    if (Threw(env, what) || mid == nullptr) return std::nullopt;
    std::vector<jvalue> jargs;
    if (!ToArgs(env, signature, args, jargs, what)) return std::nullopt;
    jvalue result = InvokeStatic(env, jcls, mid, signature.result.code, jargs.data());
    // After an exception the returned value is undefined, so it must not be looked at before this
    // test.
    if (Threw(env, what)) return std::nullopt;
    return ToResult(env, result, signature.result, what);
}

// The method is looked up in the object's runtime class, not in the type its handle names; that
// name serves the log text only.
std::optional<JavaValue> JniAndroidBridge::DoCall(const JavaObject& target, const std::string& method,
                                                  const JniSignature& signature, const JavaArgs& args) {
    const std::string what = Describe(target.TypeName(), method, signature.text);
    JNIEnv* env = Env(what);
    if (env == nullptr) return std::nullopt;
    LocalFrame frame(env, args.size() * 2 + 8);
    if (!frame.Ok()) {
        LogRefusal(what, "no room for local references");
        return {};
    }
    jobject obj = RefOf(target.Ref());
    if (obj == nullptr) {
        LogRefusal(what, "the object does not belong to this bridge");
        return {};
    }
    jclass cls = env->GetObjectClass(obj);
    jmethodID mid = env->GetMethodID(cls, method.c_str(), signature.text.c_str());
    if (Threw(env, what) || mid == nullptr) return std::nullopt;
    std::vector<jvalue> jargs;
    if (!ToArgs(env, signature, args, jargs, what)) return std::nullopt;
    jvalue result = InvokeInstance(env, obj, mid, signature.result.code, jargs.data());
    if (Threw(env, what)) return std::nullopt;
    return ToResult(env, result, signature.result, what);
}

}  // namespace Engine
