// The JNI bridge inside a real JVM, against stand-in classes: every carried type, fields, static
// and instance calls, handles, and failures that are logged and survived.
#include <gtest/gtest.h>

#ifdef QM_HAVE_TEST_JVM

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <optional>

#include "engine/backend/jni/JniAndroidBridge.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/engine/jni/TestJvm.h"

namespace {

using namespace Engine;

// Gives each test its own log, runtime and bridge over a JVM that is shared by the whole process.
// Because the JVM carries state from one test to the next, SetUp empties its call log and
// complaints, and TearDown fails a test that caused a complaint even if its own checks passed.
class JniAndroidBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The capturing log is installed before the first bridge call, so that errors from finding
        // the class are captured as well.
        log.SetEcho(false);
        log.StartCapture();
        runtime.log = &log;
        scoped.emplace(runtime);
        // Finding the class runs its static initialiser, which records a call of its own.
        probe = bridge.FindClass("qmtest.Probe");
        // A fatal failure here makes the test framework skip the test body, so no test runs with
        // an empty class handle.
        ASSERT_TRUE(probe);
        QmTest::ClearJavaCallLog();
        // The result is thrown away: complaints left from starting the JVM or from an earlier test
        // must not be charged to this one.
        QmTest::TakeJvmComplaints();
    }

    void TearDown() override {
        // CheckJNI complains about any call made with an exception pending or a misused reference.
        EXPECT_EQ(QmTest::TakeJvmComplaints(), std::vector<std::string>{});
    }

    // Reads the captured lines without taking them, so it can be called repeatedly and reports
    // everything since SetUp. Warnings are left out.
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (const auto& line : log.Captured())
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        return errors;
    }

    // Members are destroyed in reverse order: the class handle and the bridge go first, then the
    // scope, and the runtime and log it relies on go last.
    Log log;
    Runtime runtime;
    // Optional so that the scope can begin in SetUp, once the runtime points at the log, and not
    // when the fixture is constructed.
    std::optional<ScopedRuntime> scoped;
    // Built with the fixture, before SetUp runs. The first fixture starts the JVM this way and
    // later ones get the same one.
    JniAndroidBridge bridge{JniAndroidBridge::FromJavaVm(QmTest::TestJavaVm())};
    JavaClass probe;
};

TEST_F(JniAndroidBridgeTest, EveryCarriedTypeRoundTrips) {
    for (bool v : {true, false}) EXPECT_EQ(bridge.CallStaticBool(probe, "echoBool", "(Z)Z", {JBool(v)}), v);
    for (std::int32_t v : {0, -1, 7, INT32_MIN, INT32_MAX})
        EXPECT_EQ(bridge.CallStaticInt(probe, "echoInt", "(I)I", {JInt(v)}), v);
    // The value 1 << 40 has only zeros in its low 32 bits, so a long cut to an int anywhere on the
    // way would come back as 0.
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{1} << 40, INT64_MIN, INT64_MAX})
        EXPECT_EQ(bridge.CallStaticLong(probe, "echoLong", "(J)J", {JLong(v)}), v);

    struct Text {
        std::string utf8;
        // An echo alone would also pass if both directions were wrong in the same way. The length
        // counted in Java shows that the text was right on that side too.
        int javaLength;  // UTF-16 units
    };
    // JNI's own string functions use a modified UTF-8 that writes NUL as two bytes and characters
    // beyond the basic plane as two encoded surrogates. The NUL and four-byte cases therefore fail
    // if standard UTF-8 is passed straight through. As an example of the lengths, the third text
    // is 5 bytes but 3 UTF-16 units.
    const Text texts[] = {
        {"", 0},
        {"plain", 5},
        {"\xc3\xa9t\xc3\xa9", 3},  // two-byte sequences
        {"\xe2\x82\xac", 1},  // three bytes
        {"\xf0\x9f\x98\x80", 2},  // outside the basic plane: a surrogate pair in Java
        {std::string("a\0b", 3), 3},  // embedded NUL survives
        {"quote \" and \\ slash\n", 20},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(
            bridge.CallStaticString(probe, "echoString", "(Ljava/lang/String;)Ljava/lang/String;", {JString(t.utf8)}),
            t.utf8);
        EXPECT_EQ(bridge.CallStaticInt(probe, "length", "(Ljava/lang/String;)I", {JString(t.utf8)}), t.javaLength);
    }
    // Java combines the pair D83D DE00 into 0x1F600 only if both surrogates arrive intact and in
    // the right order.
    EXPECT_EQ(
        bridge.CallStaticInt(probe, "codePointAt", "(Ljava/lang/String;I)I", {JString("\xf0\x9f\x98\x80"), JInt(0)}),
        0x1F600);
    // Java text that is not valid UTF-16 still comes back as valid UTF-8.
    EXPECT_EQ(bridge.CallStaticString(probe, "loneSurrogate", "()Ljava/lang/String;"),
              "a\xef\xbf\xbd"
              "b");
    // A null string travels as null and comes back as no text.
    EXPECT_EQ(bridge.CallStaticInt(probe, "length", "(Ljava/lang/String;)I", {JNull()}), -1);
    // No text is distinct from empty text: the empty string in the table above came back as an
    // empty string and not as nullopt.
    EXPECT_EQ(bridge.CallStaticString(probe, "echoString", "(Ljava/lang/String;)Ljava/lang/String;", {JNull()}),
              std::nullopt);
    // A string passed as an Object is a java.lang.String there.
    EXPECT_EQ(
        bridge.CallStaticString(probe, "describeObject", "(Ljava/lang/Object;)Ljava/lang/String;", {JString("x")}),
        "java.lang.String");
    // Null strings and repaired text are ordinary results, so none of the calls above may have
    // logged an error.
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(JniAndroidBridgeTest, InvalidUtf8IsReplacedWithAWarning) {
    // The bytes ef bf bd are U+FFFD, the replacement character. It takes the place of the one bad
    // byte, the letters on either side stay, and the call goes ahead.
    EXPECT_EQ(bridge.CallStaticString(probe, "echoString", "(Ljava/lang/String;)Ljava/lang/String;",
                                      {JString("a\xff"
                                               "b")}),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 1);
}

TEST_F(JniAndroidBridgeTest, MixedArgumentsArriveInOrder) {
    JavaObject p = bridge.New(probe, "(Ljava/lang/String;)V", {JString("p")});
    ASSERT_TRUE(p);
    // An int, a long, a string, a bool and an object in one signature. The neighbours differ in
    // kind and width, so a value put in the wrong place changes the text that Java builds from
    // them.
    const char* sig = "(IJLjava/lang/String;ZLqmtest/Probe;)Ljava/lang/String;";
    EXPECT_EQ(bridge.CallStaticString(probe, "mixed", sig,
                                      {JInt(7), JLong(std::int64_t{1} << 40), JString("s"), JBool(true), JObject(p)}),
              "7|1099511627776|s|true|p");
    // Null is accepted for the string parameter and for the object parameter alike, and the
    // negative numbers show that the sign survives in both widths.
    EXPECT_EQ(bridge.CallStaticString(probe, "mixed", sig, {JInt(-1), JLong(-2), JNull(), JBool(false), JNull()}),
              "-1|-2|null|false|null");
    EXPECT_EQ(QmTest::JavaCallLog(), (std::vector<std::string>{
                                         "qmtest.Probe.<init>(\"p\")",
                                         "qmtest.Probe.mixed(7, 1099511627776L, \"s\", true, Probe(p))",
                                         "qmtest.Probe.mixed(-1, -2L, null, false, null)",
                                     }));
}

TEST_F(JniAndroidBridgeTest, StaticFieldsOfEveryType) {
    EXPECT_EQ(bridge.GetStaticBool(probe, "BOOL_FIELD"), true);
    EXPECT_EQ(bridge.GetStaticInt(probe, "INT_FIELD"), 42);
    EXPECT_EQ(bridge.GetStaticLong(probe, "LONG_FIELD"), std::int64_t{1} << 40);
    EXPECT_EQ(bridge.GetStaticString(probe, "STRING_FIELD"), "h\xc3\xa9llo \xf0\x9f\x98\x80");
    // A field that holds null is a successful read with nothing in it. The check for errors at the
    // end of the test is what separates this from a failed read.
    EXPECT_EQ(bridge.GetStaticString(probe, "NULL_STRING"), std::nullopt);
    EXPECT_FALSE(bridge.GetStaticObject(probe, "NULL_PROBE", "Lqmtest/Probe;"));
    JavaObject instance = bridge.GetStaticObject(probe, "INSTANCE", "Lqmtest/Probe;");
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance.TypeName(), "qmtest.Probe");
    EXPECT_EQ(bridge.CallString(instance, "getName", "()Ljava/lang/String;"), "static");

    QmTest::SetJavaSdkInt(31);
    // A nested class is named with a dollar sign, and the outer name may use dots, as here, or
    // slashes, as two lines below. Reading 31 and then 30 also shows that the value is fetched
    // afresh and not remembered from the first read.
    EXPECT_EQ(bridge.GetStaticInt(bridge.FindClass("android.os.Build$VERSION"), "SDK_INT"), 31);
    QmTest::SetJavaSdkInt(30);
    EXPECT_EQ(bridge.GetStaticInt(bridge.FindClass("android/os/Build$VERSION"), "SDK_INT"), 30);
    EXPECT_EQ(bridge.GetStaticString(bridge.FindClass("android.content.Intent"), "ACTION_SEND"),
              "android.intent.action.SEND");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(JniAndroidBridgeTest, HandlesKeepTheirObjectAcrossCalls) {
    JavaObject a = bridge.New(probe, "(Ljava/lang/String;)V", {JString("a")});
    // With no signature given, New uses the constructor without parameters, which names the object
    // "unnamed".
    JavaObject unnamed = bridge.New(probe);
    ASSERT_TRUE(a);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(bridge.CallString(unnamed, "getName", "()Ljava/lang/String;"), "unnamed");
    // bump adds its argument to a total kept in the Java object and returns the total: 2, 4, 6.
    // The later checks continue from 6.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(bridge.CallInt(a, "bump", "(I)I", {JInt(2)}), 2 * i);
    JavaObject copy = a;
    JavaObject self = bridge.CallObject(a, "self", "()Lqmtest/Probe;");
    // Dropping the first handle must not release the object, because the copy and the handle
    // returned by self still refer to it.
    a = JavaObject();
    // 6 + 1 gives 7 here and one more through self gives 8, so the three handles share one Java
    // object. A duplicate would have started its own total.
    EXPECT_EQ(bridge.CallInt(copy, "bump", "(I)I", {JInt(1)}), 7);
    EXPECT_EQ(bridge.CallInt(self, "bump", "(I)I", {JInt(1)}), 8);
    EXPECT_EQ(
        bridge.CallStaticString(probe, "describeObject", "(Ljava/lang/Object;)Ljava/lang/String;", {JObject(self)}),
        "qmtest.Probe");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(JniAndroidBridgeTest, ReleasedHandlesLetTheObjectGo) {
    JavaClass tracker = bridge.FindClass("qmtest.Tracker");
    JavaObject held =
        bridge.CallStaticObject(tracker, "newTracked", "(Ljava/lang/String;)Lqmtest/Probe;", {JString("tracked")});
    ASSERT_TRUE(held);
    JavaObject copy = held;
    held = JavaObject();
    // One of the two handles is gone, but the copy alone has to keep the object alive.
    EXPECT_EQ(bridge.CallStaticBool(tracker, "collected", "()Z"), false);
    copy = JavaObject();
    // With the last handle gone nothing may hold the object any more. A reference left over from
    // newTracked or from copying the handle would make this false.
    EXPECT_EQ(bridge.CallStaticBool(tracker, "collected", "()Z"), true);
}

TEST_F(JniAndroidBridgeTest, ManyCallsLeaveNoLocalReferencesBehind) {
    // Each of these creates local references; outside the bridge's frames they would pile up in
    // this thread's frame until CheckJNI complained or the JVM ran out.
    const int count = std::max(1000, static_cast<int>(100000 * QM_TEST_SCALE));
    JavaObject p = bridge.New(probe);
    JavaClass intent = bridge.FindClass("android.content.Intent");
    int good = 0;
    for (int i = 0; i < count; ++i) {
        // The rounds take turns between a string passed both ways, an object returned as a handle
        // and a string field, since each creates its references differently.
        switch (i % 3) {
            case 0:
                good += bridge.CallStaticString(probe, "echoString", "(Ljava/lang/String;)Ljava/lang/String;",
                                                {JString("x")}) == "x";
                break;
            case 1:
                // The returned handle is a temporary that ends with this statement, so handles do
                // not pile up from round to round either.
                good += static_cast<bool>(bridge.CallObject(p, "self", "()Lqmtest/Probe;"));
                break;
            default:
                good += bridge.GetStaticString(intent, "EXTRA_TEXT").has_value();
                break;
        }
    }
    // Each round adds 1 only if its call gave the expected result, so a call that starts failing
    // part of the way through shows up here.
    EXPECT_EQ(good, count);
    // The thread's own frame still has its full default room.
    JNIEnv* env = QmTest::TestJniEnv();
    ASSERT_EQ(env->PushLocalFrame(16), 0);
    // Every pushed frame has to be popped on the same thread. The null argument means that no
    // reference is carried out of the frame.
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The stand-ins take the calls the game's services will make, with these exact signatures.
TEST_F(JniAndroidBridgeTest, StandInsTakeTheServicesCalls) {
    JavaClass intentClass = bridge.FindClass("android.content.Intent");
    JavaObject intent = bridge.New(intentClass);
    // The action text is read from the Java constant and not spelled out, so the log entry below
    // also confirms the constant's value. The intent returned by setAction is not needed and its
    // handle is dropped.
    bridge.CallObject(intent, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;",
                      {JString(*bridge.GetStaticString(intentClass, "ACTION_SEND"))});
    // The activity comes from a static field, and it is later passed where the signature asks for
    // a Context: an object of a subclass has to be accepted.
    JavaObject activity = bridge.GetStaticObject(bridge.FindClass("org.libsdl.app.SDLActivity"), "mSingleton",
                                                 "Lorg/libsdl/app/SDLActivity;");
    JavaObject file = bridge.New(bridge.FindClass("java.io.File"), "(Ljava/lang/String;)V",
                                 {JString("/data/files/ShareScreenshot.png")});
    JavaObject uri =
        bridge.CallStaticObject(bridge.FindClass("android.support.v4.content.FileProvider"), "getUriForFile",
                                "(Landroid/content/Context;Ljava/lang/String;Ljava/io/File;)Landroid/net/Uri;",
                                {JObject(activity), JString("com.brisklet.quillmoor.provider"), JObject(file)});
    ASSERT_TRUE(uri);
    // putExtra has many overloads on Android. The signature picks the one taking a Parcelable, and
    // the Uri has to be accepted as one.
    bridge.CallObject(intent, "putExtra", "(Ljava/lang/String;Landroid/os/Parcelable;)Landroid/content/Intent;",
                      {JString(*bridge.GetStaticString(intentClass, "EXTRA_STREAM")), JObject(uri)});
    bridge.CallVoid(activity, "startActivity", "(Landroid/content/Intent;)V", {JObject(intent)});

    JavaClass notifications = bridge.FindClass("com.brisklet.plugins.LocalNotificationManager");
    // The arguments have to match the signature one for one, thirteen in all: an int, a long,
    // three strings, three ints, two strings, two ints and a string.
    bridge.CallStaticVoid(notifications, "SetNotification",
                          "(IJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;IIILjava/lang/String;"
                          "Ljava/lang/String;IILjava/lang/String;)V",
                          {JInt(1), JLong(86400000), JString("t"), JString("m"), JString("m"), JInt(1), JInt(0),
                           JInt(1), JString("app_icon"), JString("notify_icon_small"), JInt(0xFF4444), JInt(0),
                           JString("org.libsdl.app.SDLActivity")});
    bridge.CallStaticVoid(notifications, "CancelNotification", "(I)V", {JInt(1)});

    JavaClass device = bridge.FindClass("com.brisklet.plugins.DeviceInfo");
    bridge.CallStaticVoid(device, "SetContext", "(Landroid/content/Context;)V", {JObject(activity)});
    bridge.CallStaticVoid(device, "ShowToast", "(Ljava/lang/String;Z)V", {JString("short"), JBool(false)});
    bridge.CallStaticVoid(device, "OpenCamera", "()V");

    EXPECT_EQ(QmTest::JavaCallLog(),
              (std::vector<std::string>{
                  "android.content.Intent.<init>()",
                  "android.content.Intent.setAction(\"android.intent.action.SEND\")",
                  "android.support.v4.content.FileProvider.getUriForFile(org.libsdl.app.SDLActivity, "
                  "\"com.brisklet.quillmoor.provider\", /data/files/ShareScreenshot.png)",
                  "android.content.Intent.putExtra(\"android.intent.extra.STREAM\", "
                  "content://com.brisklet.quillmoor.provider/files/ShareScreenshot.png)",
                  "org.libsdl.app.SDLActivity.startActivity(android.content.Intent)",
                  "com.brisklet.plugins.LocalNotificationManager.SetNotification(1, 86400000L, \"t\", \"m\", "
                  "\"m\", 1, 0, 1, \"app_icon\", \"notify_icon_small\", 16729156, 0, "
                  "\"org.libsdl.app.SDLActivity\")",
                  "com.brisklet.plugins.LocalNotificationManager.CancelNotification(1)",
                  "com.brisklet.plugins.DeviceInfo.SetContext(org.libsdl.app.SDLActivity)",
                  "com.brisklet.plugins.DeviceInfo.ShowToast(\"short\", false)",
                  "com.brisklet.plugins.DeviceInfo.OpenCamera()",
              }));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// One way for a bridge call to go wrong. The call returns true when the bridge gave back nothing,
// and the parts listed beside it must turn up in the logged errors, so a maintainer can tell from
// the log which member failed and why.
struct FailureCase {
    const char* name;
    // Takes the AndroidBridge interface and not the JNI class, so a case can use only what the
    // game's own code can call.
    std::function<bool(AndroidBridge&, const JavaClass&)> call;  // true when the result was empty
    std::vector<std::string> inError;  // what the error lines name
};

// Found by the test framework through the parameter's namespace, so it has to stay beside
// FailureCase. Without it, failures would print the parameter as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// Deriving from the fixture brings its TearDown along, so a failure that is logged properly but
// leaves JNI misuse behind still fails the test.
class JniAndroidBridgeFailureTest : public JniAndroidBridgeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(JniAndroidBridgeFailureTest, IsLoggedAndSurvived) {
    const FailureCase& c = GetParam();
    EXPECT_TRUE(c.call(bridge, probe));
    std::string errors;
    // The lines are joined because one case can log several errors, and its parts may be spread
    // over them.
    for (const auto& line : Errors()) errors += line + "\n";
    // Stops here if nothing was logged, so a failure that was swallowed silently is reported as
    // such.
    ASSERT_FALSE(errors.empty());
    for (const auto& part : c.inError) EXPECT_NE(errors.find(part), std::string::npos) << errors;
    // Nothing is left pending: the next call works.
    EXPECT_EQ(bridge.CallStaticInt(probe, "echoInt", "(I)I", {JInt(5)}), 5);
}

const char* kEcho = "(Ljava/lang/String;)Ljava/lang/String;";

// The cases fall into two groups: failures raised by Java, where the exception's type must reach
// the log, and mistakes in the call itself, which the bridge describes in its own words. Types
// must match exactly, so an int is not widened for a long parameter. The member name with a NUL is
// built with a length of 6, because cut at the NUL it would name the existing method fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, JniAndroidBridgeFailureTest,
    ::testing::Values(
        FailureCase{"missing class",
                    [](AndroidBridge& b, const JavaClass&) { return !b.FindClass("com.brisklet.plugins.Missing"); },
                    {"com.brisklet.plugins.Missing", "NoClassDefFoundError"}},
        FailureCase{"call on a missing class",
                    [](AndroidBridge& b, const JavaClass&) {
                        // A default JavaClass is what a failed FindClass leaves its caller with.
                        // Using it must give a logged error that names the method and not reach
                        // the JVM with a null class.
                        return !b.CallStaticVoid(JavaClass(), "CancelNotification", "(I)V", {JInt(1)});
                    },
                    {"CancelNotification(I)V", "no class handle"}},
        FailureCase{"missing static method",
                    [](AndroidBridge& b, const JavaClass& p) { return !b.CallStaticVoid(p, "nothing", "()V"); },
                    {"qmtest.Probe.nothing()V", "NoSuchMethodError"}},
        FailureCase{
            "method with another signature",
            [](AndroidBridge& b, const JavaClass& p) { return !b.CallStaticInt(p, "echoInt", "(J)I", {JLong(1)}); },
            {"qmtest.Probe.echoInt(J)I", "NoSuchMethodError"}},
        FailureCase{"missing field",
                    [](AndroidBridge& b, const JavaClass& p) { return !b.GetStaticInt(p, "NO_FIELD"); },
                    {"qmtest.Probe.NO_FIELD I", "NoSuchFieldError"}},
        FailureCase{"field read with the wrong type",
                    [](AndroidBridge& b, const JavaClass& p) { return !b.GetStaticLong(p, "INT_FIELD"); },
                    {"qmtest.Probe.INT_FIELD J", "NoSuchFieldError"}},
        FailureCase{"static initialiser throws",
                    [](AndroidBridge& b, const JavaClass&) {
                        // Two steps fail here and both must be logged: finding the class runs the
                        // initialiser that throws, and the field is then read through the handle
                        // that came back. The cause is listed too, because the outer error alone
                        // does not say what went wrong.
                        return !b.GetStaticInt(b.FindClass("qmtest.BrokenInit"), "VALUE");
                    },
                    {"class qmtest.BrokenInit", "ExceptionInInitializerError",
                     "caused by java.lang.IllegalStateException: broken static initialiser", "VALUE I"}},
        FailureCase{"static method throws",
                    [](AndroidBridge& b, const JavaClass& p) {
                        // The argument becomes the exception's message, so finding "boom" in the
                        // log shows that the message was carried over and not just the type.
                        return !b.CallStaticVoid(p, "fail", "(Ljava/lang/String;)V", {JString("boom")});
                    },
                    {"qmtest.Probe.fail(Ljava/lang/String;)V", "java.lang.RuntimeException: boom"}},
        FailureCase{"int method throws",
                    [](AndroidBridge& b, const JavaClass& p) { return !b.CallStaticInt(p, "failInt", "()I"); },
                    {"qmtest.Probe.failInt()I", "java.lang.IllegalStateException: no int today"}},
        FailureCase{"instance method throws",
                    [](AndroidBridge& b, const JavaClass& p) {
                        // The object's name is part of the exception text, which proves that the
                        // method ran on this object.
                        JavaObject o = b.New(p, "(Ljava/lang/String;)V", {JString("o")});
                        return !b.CallVoid(o, "failHere", "()V");
                    },
                    {"qmtest.Probe.failHere()V", "UnsupportedOperationException: not on o"}},
        FailureCase{"missing constructor",
                    [](AndroidBridge& b, const JavaClass& p) { return !b.New(p, "(I)V", {JInt(1)}); },
                    {"qmtest.Probe.<init>(I)V", "NoSuchMethodError"}},
        FailureCase{"stand-in asked to fail",
                    [](AndroidBridge& b, const JavaClass&) {
                        // Arms the failure by class and method name without a signature, and has
                        // to come before the call it is meant to break.
                        QmTest::FailJavaCall("android.content.Intent.setType");
                        JavaObject intent = b.New(b.FindClass("android.content.Intent"));
                        return !b.CallObject(intent, "setType", "(Ljava/lang/String;)Landroid/content/Intent;",
                                             {JString("image/png")});
                    },
                    {"android.content.Intent.setType", "RuntimeException: requested failure"}},
        FailureCase{"object of the wrong class",
                    [](AndroidBridge& b, const JavaClass& p) {
                        // A plain JNI call does not check the class of an object argument, so the
                        // wrong object would get through to Java. The expected words come from the
                        // bridge, which counts arguments from 1.
                        JavaObject notAnIntent = b.New(p);
                        JavaObject activity = b.GetStaticObject(b.FindClass("org.libsdl.app.SDLActivity"), "mSingleton",
                                                                "Lorg/libsdl/app/SDLActivity;");
                        return !b.CallVoid(activity, "startActivity", "(Landroid/content/Intent;)V",
                                           {JObject(notAnIntent)});
                    },
                    {"startActivity(Landroid/content/Intent;)V", "argument 1", "is not a android.content.Intent"}},
        FailureCase{"string for an object parameter",
                    [](AndroidBridge& b, const JavaClass& p) {
                        // A string is accepted for a java.lang.Object parameter, but not for one
                        // of an unrelated class.
                        return !b.CallStaticObject(p, "echoProbe", "(Lqmtest/Probe;)Lqmtest/Probe;", {JString("x")});
                    },
                    {"qmtest.Probe.echoProbe", "argument 1 is string \"x\""}},
        FailureCase{
            "int for a long",
            [](AndroidBridge& b, const JavaClass& p) { return !b.CallStaticLong(p, "echoLong", "(J)J", {JInt(1)}); },
            {"qmtest.Probe.echoLong(J)J", "argument 1 is int 1, parameter type is J"}},
        FailureCase{"too few arguments",
                    [](AndroidBridge& b, const JavaClass& p) { return !b.CallStaticString(p, "echoString", kEcho); },
                    {"echoString", "takes 1 arguments, 0 given"}},
        FailureCase{
            "result read as the wrong type",
            [](AndroidBridge& b, const JavaClass& p) { return !b.CallStaticInt(p, "echoLong", "(J)J", {JLong(1)}); },
            {"echoLong(J)J", "result type J read as int"}},
        FailureCase{"malformed signature",
                    [](AndroidBridge& b, const JavaClass& p) {
                        // The semicolon after String is missing, so the class name has no end. The
                        // error has to give the position in the signature where reading it failed.
                        return !b.CallStaticVoid(p, "fail", "(Ljava/lang/String)V", {JString("x")});
                    },
                    {"qmtest.Probe.fail", "position"}},
        FailureCase{"unsupported parameter type",
                    [](AndroidBridge& b, const JavaClass& p) {
                        // A double has no carried type, so the parameter itself is refused,
                        // whatever argument is given for it.
                        return !b.CallStaticVoid(p, "takesDouble", "(D)V", {JLong(1)});
                    },
                    {"takesDouble(D)V", "parameter type D is not supported"}},
        FailureCase{
            "member name cut short by a NUL",
            [](AndroidBridge& b, const JavaClass& p) { return !b.CallStaticVoid(p, std::string("fail\0x", 6), "()V"); },
            {"is not a Java member name"}},
        FailureCase{"call on a null object",
                    [](AndroidBridge& b, const JavaClass&) { return !b.CallVoid(JavaObject(), "run", "()V"); },
                    {"null.run()V", "called on a null object"}}),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
        std::string name = param.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace

#else

// Keeps the suite visible in a build without a JDK, where it is reported as skipped and does not
// just vanish from the results.
TEST(JniAndroidBridgeTest, SkippedWithoutAJdk) { GTEST_SKIP() << "built without JNI; install openjdk-17-jdk-headless"; }

#endif
