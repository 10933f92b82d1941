// Starts the test JVM and reads the stand-ins' call log through raw JNI.
#include "tests/engine/jni/TestJvm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/backend/jni/JniText.h"

// The JVM lives until the process ends and keeps its own allocations to the last; under the
// leak checker those are not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }

namespace QmTest {

namespace {

// Guards both variables below, because the JVM may write from threads of its own while a test is
// collecting complaints.
std::mutex outputMutex;
// Holds text that has not yet reached its newline, since the JVM may print one line in several
// calls.
std::string pendingOutput;
std::vector<std::string> complaints;

// The JVM writes through this hook instead of standard output, so its complaints can be checked.
jint JNICALL CollectOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    // Formatting uses up an argument list, so it works on a copy and the caller's list stays as it
    // was.
    va_copy(copy, args);
    char buffer[4096];
    // The result is the full length of the text even when the buffer holds only its first 4095
    // bytes, and it is handed back to the JVM as vfprintf would do.
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) return n;
    // The output is still passed on, so messages from the JVM remain visible in the test run.
    std::fputs(buffer, stream);
    std::lock_guard lock(outputMutex);
    pendingOutput += buffer;
    std::size_t end;
    // Takes out one finished line at a time and leaves the rest waiting. If "WARN" is followed by
    // "ING: x\nab", the line "WARNING: x" is examined and "ab" stays for the next call.
    while ((end = pendingOutput.find('\n')) != std::string::npos) {
        std::string line = pendingOutput.substr(0, end);
        pendingOutput.erase(0, end + 1);
        if (line.find("WARNING") != std::string::npos || line.find("FATAL") != std::string::npos ||
            line.find("JNI") != std::string::npos)
            complaints.push_back(line);
    }
    return n;
}

JavaVM* CreateVm() {
    // The option below points into this string, so it has to stay alive and unchanged until the
    // JVM has been created.
    std::string classPath = std::string("-Djava.class.path=") + QM_TEST_JAVA_CLASSES;
    JavaVMOption options[4];
    options[0].optionString = classPath.data();
    options[0].extraInfo = nullptr;
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    options[1].extraInfo = nullptr;
    options[2].optionString = const_cast<char*>("vfprintf");
    // For this option the JVM expects the function's address in extraInfo; the option string only
    // names the hook.
    options[2].extraInfo = reinterpret_cast<void*>(&CollectOutput);
    // Interrupt and termination signals stay with the test runner.
    options[3].optionString = const_cast<char*>("-Xrs");
    options[3].extraInfo = nullptr;
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_8;
    init.nOptions = 4;
    init.options = options;
    // An option the JVM does not know makes the start fail. Ignoring it could drop the JNI checks
    // or the output hook without notice.
    init.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &init) != JNI_OK) {
        std::fprintf(stderr, "could not start the test JVM\n");
        std::abort();
    }
    return vm;
}

// Returns a local reference that the caller has to delete. Without the class no test could read
// the log, so a failed lookup ends the process.
jclass CallLogClass(JNIEnv* env) {
    jclass cls = env->FindClass("qmtest/CallLog");
    if (cls == nullptr) {
        env->ExceptionDescribe();
        std::abort();
    }
    return cls;
}

// Most JNI calls are not allowed while an exception is pending, so this runs after each step that
// can throw. It aborts because an exception here means the test's own support code is broken, not
// the bridge.
void CheckNoException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        std::abort();
    }
}

void CallStaticWithString(const char* cls, const char* method, const std::string& text) {
    JNIEnv* env = TestJniEnv();
    jclass c = env->FindClass(cls);
    CheckNoException(env);
    jmethodID m = env->GetStaticMethodID(c, method, "(Ljava/lang/String;)V");
    CheckNoException(env);
    // NewStringUTF expects modified UTF-8, which is identical to plain text for the ASCII class
    // and method names passed here.
    jstring s = env->NewStringUTF(text.c_str());
    env->CallStaticVoidMethod(c, m, s);
    CheckNoException(env);
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
}

}  // namespace

// The first caller starts the JVM and later ones share it; a static local is initialised once even
// if threads race. It is never destroyed, because a process cannot reliably start a second JVM
// after that.
JavaVM* TestJavaVm() {
    static JavaVM* vm = CreateVm();
    return vm;
}

JNIEnv* TestJniEnv() {
    JNIEnv* env = nullptr;
    // The thread that started the JVM is already attached and gets its environment here. GetEnv
    // fails on a thread the JVM does not know, and that one is attached first.
    if (TestJavaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        TestJavaVm()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    }
    return env;
}

std::vector<std::string> JavaCallLog() {
    JNIEnv* env = TestJniEnv();
    jclass cls = CallLogClass(env);
    jmethodID size = env->GetStaticMethodID(cls, "size", "()I");
    jmethodID get = env->GetStaticMethodID(cls, "get", "(I)Ljava/lang/String;");
    CheckNoException(env);
    std::vector<std::string> entries;
    jint count = env->CallStaticIntMethod(cls, size);
    CheckNoException(env);
    for (jint i = 0; i < count; ++i) {
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, get, i));
        CheckNoException(env);
        // Reads the UTF-16 units directly and converts them itself, so entries with NULs or
        // characters beyond the basic plane come out as standard UTF-8. The buffer is sized first
        // because GetStringRegion copies exactly the number of units asked for.
        std::u16string wide(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
        env->GetStringRegion(text, 0, static_cast<jsize>(wide.size()), reinterpret_cast<jchar*>(wide.data()));
        entries.push_back(Engine::Utf16ToUtf8(wide));
        // Deleted in every round, as a long log would otherwise fill this thread's local reference
        // frame, which the bridge tests inspect.
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(cls);
    return entries;
}

void ClearJavaCallLog() {
    JNIEnv* env = TestJniEnv();
    jclass cls = CallLogClass(env);
    jmethodID clear = env->GetStaticMethodID(cls, "clear", "()V");
    CheckNoException(env);
    env->CallStaticVoidMethod(cls, clear);
    CheckNoException(env);
    env->DeleteLocalRef(cls);
}

// The name is the class with dots, then the method, as in "android.content.Intent.setType".
void FailJavaCall(const std::string& ownerAndMember) {
    CallStaticWithString("qmtest/CallLog", "failOn", ownerAndMember);
}

// Changes a value inside the shared JVM, so it stays in force for later tests until it is set
// again.
void SetJavaSdkInt(int version) {
    JNIEnv* env = TestJniEnv();
    jclass c = env->FindClass("qmtest/Device");
    CheckNoException(env);
    jmethodID m = env->GetStaticMethodID(c, "setSdkInt", "(I)V");
    CheckNoException(env);
    env->CallStaticVoidMethod(c, m, static_cast<jint>(version));
    CheckNoException(env);
    env->DeleteLocalRef(c);
}

std::vector<std::string> TakeJvmComplaints() {
    std::lock_guard lock(outputMutex);
    std::vector<std::string> taken;
    // Swapping under the lock empties the list in the same step, so a complaint is handed out once
    // and none is lost if the JVM writes at that moment.
    taken.swap(complaints);
    return taken;
}

}  // namespace QmTest
