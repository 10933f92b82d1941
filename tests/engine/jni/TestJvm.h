// The one JVM of a test process (a process can create only one), started on first use with the
// stand-in Android classes on its class path and CheckJNI on, plus readers of the stand-ins'
// call log. Raw JNI on purpose: the log must not depend on the bridge under test.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace QmTest {

JavaVM* TestJavaVm();
JNIEnv* TestJniEnv();

// The stand-ins' calls in order: "android.content.Intent.setAction(\"android.intent.action.SEND\")".
std::vector<std::string> JavaCallLog();
// Forgets the log and every requested failure.
void ClearJavaCallLog();
// "android.content.Intent.setType": from now on that member of a stand-in throws a RuntimeException.
void FailJavaCall(const std::string& ownerAndMember);
// Sets android.os.Build$VERSION.SDK_INT.
void SetJavaSdkInt(int version);

// What the JVM printed since the last take that names a JNI misuse (CheckJNI's warnings and
// errors), such as a call made with an exception pending or too many local references.
std::vector<std::string> TakeJvmComplaints();

}  // namespace QmTest
