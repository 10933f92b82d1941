// The desktop bridge: what it records and logs, what it answers, and how it fails.
#include "engine/platform/RecordingAndroidBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

using namespace Engine;

// Gives each test a new bridge and a quiet, capturing log installed as the current runtime. Tests
// drive the bridge as game code would, then compare two views of the same calls: the bridge's own
// records and the lines it logged.
class RecordingAndroidBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.SetEcho(false);
        log.StartCapture();
        runtime.log = &log;
        // The optional delays the scope until runtime.log is set; a plain member would have
        // entered the scope before SetUp ran.
        scoped.emplace(runtime);
    }

    // Picks the captured lines of exactly this level, not of higher ones, in the order they were
    // logged. The capture itself is kept, so a test can ask again for another level.
    std::vector<std::string> Lines(LogLevel level) {
        std::vector<std::string> lines;
        for (const auto& line : log.Captured())
            if (line.level == level) lines.push_back(line.text);
        return lines;
    }

    Log log;
    Runtime runtime;
    std::optional<ScopedRuntime> scoped;
    RecordingAndroidBridge bridge;
};

// Makes one call of each kind and checks the exact text of each record. The texts carry the full
// signature, so a change to a signature in the calling code shows up as a difference.
TEST_F(RecordingAndroidBridgeTest, RecordsEveryKindOfCallInOrderAndLogsIt) {
    JavaClass intentClass = bridge.FindClass("android.content.Intent");
    JavaObject intent = bridge.New(intentClass);
    std::optional<std::string> action = bridge.GetStaticString(intentClass, "ACTION_SEND");
    // The star needs the optional to hold a value, so this line depends on the static read above
    // having been answered.
    bridge.CallObject(intent, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;", {JString(*action)});
    // The class is named with slashes here and recorded with dots: both spellings lead to the same
    // name.
    JavaClass plugin = bridge.FindClass("com/brisklet/plugins/LocalNotificationManager");
    // The arguments cover the ways a value is written: a long gets an L suffix, a string is quoted
    // with its quotes and line breaks escaped, and an object appears as its label.
    bridge.CallStaticVoid(plugin, "SetNotification", "(IJLjava/lang/String;ZLandroid/content/Intent;)V",
                          {JInt(1), JLong(86400000), JString("say \"hi\"\n"), JBool(true), JObject(intent)});
    bridge.CallStaticVoid(plugin, "CancelNotification", "(I)V", {JInt(-3)});
    bridge.CallVoid(intent, "putExtra", "(Ljava/lang/String;Landroid/os/Parcelable;)V", {JString("k"), JNull()});

    const std::vector<std::string> expected = {
        "findClass android.content.Intent",
        "new android.content.Intent ()V ()",
        "getStatic android.content.Intent.ACTION_SEND Ljava/lang/String;",
        "call android.content.Intent#1.setAction (Ljava/lang/String;)Landroid/content/Intent; (\"\")",
        "findClass com.brisklet.plugins.LocalNotificationManager",
        "callStatic com.brisklet.plugins.LocalNotificationManager.SetNotification "
        "(IJLjava/lang/String;ZLandroid/content/Intent;)V (1, 86400000L, \"say \\\"hi\\\"\\n\", true, "
        "android.content.Intent#1)",
        "callStatic com.brisklet.plugins.LocalNotificationManager.CancelNotification (I)V (-3)",
        "call android.content.Intent#1.putExtra (Ljava/lang/String;Landroid/os/Parcelable;)V (\"k\", null)",
    };
    EXPECT_EQ(bridge.CallTexts(), expected);
    std::vector<std::string> logged;
    // Each record is expected exactly once in the log, with the same text behind a prefix.
    // Comparing whole lists also catches extra or reordered lines.
    for (const auto& text : expected) logged.push_back("Android bridge: " + text);
    EXPECT_EQ(Lines(LogLevel::Info), logged);
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);

    ASSERT_EQ(bridge.Calls().size(), expected.size());
    // Index 3 is the setAction call, after findClass, new and getStatic.
    const AndroidCall& call = bridge.Calls()[3];
    EXPECT_EQ(call.kind, AndroidCall::Kind::Call);
    EXPECT_EQ(call.className, "android.content.Intent");
    EXPECT_EQ(call.member, "setAction");
    bridge.ClearCalls();
    EXPECT_TRUE(bridge.Calls().empty());
}

// Asks first without a script and then with one, to show that each unscripted answer is a default
// of the declared type and that a script set later takes over.
TEST_F(RecordingAndroidBridgeTest, AnswersWithDefaultsOrTheScript) {
    JavaClass version = bridge.FindClass("android.os.Build$VERSION");
    EXPECT_EQ(bridge.GetStaticInt(version, "SDK_INT"), RecordingAndroidBridge::kDefaultSdkInt);
    // The script applies to the class handle obtained before it was set, so the order of FindClass
    // and SetStaticField does not matter.
    bridge.SetStaticField("android.os.Build$VERSION", "SDK_INT", JInt(31));
    EXPECT_EQ(bridge.GetStaticInt(version, "SDK_INT"), 31);

    JavaClass probe = bridge.FindClass("example.Probe");
    EXPECT_EQ(bridge.GetStaticBool(probe, "B"), false);
    EXPECT_EQ(bridge.GetStaticLong(probe, "L"), 0);
    EXPECT_EQ(bridge.GetStaticString(probe, "S"), "");
    EXPECT_EQ(bridge.CallStaticInt(probe, "count", "()I"), 0);
    EXPECT_EQ(bridge.CallStaticString(probe, "name", "()Ljava/lang/String;"), "");
    EXPECT_TRUE(bridge.CallStaticVoid(probe, "run", "()V"));

    // Every unscripted object is a fresh handle of the declared type.
    JavaObject first = bridge.CallStaticObject(probe, "make", "()Landroid/net/Uri;");
    // One counter numbers the objects of all classes: the Uri was #1, so this activity is #2.
    // Class handles take no number, since two classes were looked up before the first object.
    JavaObject second = bridge.GetStaticObject(probe, "ACTIVITY", "Lorg/libsdl/app/SDLActivity;");
    EXPECT_EQ(first.Label(), "android.net.Uri#1");
    EXPECT_EQ(second.TypeName(), "org.libsdl.app.SDLActivity");
    EXPECT_EQ(second.Label(), "org.libsdl.app.SDLActivity#2");

    // Results are keyed by class and member without a signature, and the same function scripts the
    // static count and the instance toString.
    bridge.SetResult("example.Probe", "count", JInt(7));
    bridge.SetResult("android.net.Uri", "toString", JString("content://x"));
    EXPECT_EQ(bridge.CallStaticInt(probe, "count", "()I"), 7);
    EXPECT_EQ(bridge.CallString(first, "toString", "()Ljava/lang/String;"), "content://x");
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);
}

// Walks through five failures and checks both traces they leave. A call that reaches the scripted
// class is recorded even though it fails, while a call refused beforehand leaves only an error
// line.
TEST_F(RecordingAndroidBridgeTest, ScriptedFailuresAreLoggedWithClassAndMember) {
    bridge.SetMissingClass("com.brisklet.plugins.DeviceInfo");
    JavaClass missing = bridge.FindClass("com.brisklet.plugins.DeviceInfo");
    EXPECT_FALSE(missing);
    // A call on the empty handle fails without crashing. It is missing from the expected records
    // and shows up only as the second error.
    EXPECT_FALSE(bridge.CallStaticVoid(missing, "OpenCamera", "()V"));

    bridge.SetThrowing("android.content.Intent", "setType");
    // A constructor is scripted under its JNI name, "<init>".
    bridge.SetThrowing("android.content.Intent", "<init>");
    JavaClass intentClass = bridge.FindClass("android.content.Intent");
    EXPECT_FALSE(bridge.New(intentClass));
    // New has just failed, so the object comes from an unscripted static call instead. Its label
    // is #1, which shows that the failed constructor used up no number.
    JavaObject intent = bridge.CallStaticObject(intentClass, "make", "()Landroid/content/Intent;");
    EXPECT_FALSE(
        bridge.CallObject(intent, "setType", "(Ljava/lang/String;)Landroid/content/Intent;", {JString("image/png")}));
    // A wrong argument is refused before anything is recorded.
    EXPECT_FALSE(bridge.CallStaticVoid(intentClass, "take", "(J)V", {JInt(1)}));

    EXPECT_EQ(bridge.CallTexts(), (std::vector<std::string>{
                                      "findClass com.brisklet.plugins.DeviceInfo",
                                      "findClass android.content.Intent",
                                      "new android.content.Intent ()V ()",
                                      "callStatic android.content.Intent.make ()Landroid/content/Intent; ()",
                                      "call android.content.Intent#1.setType "
                                      "(Ljava/lang/String;)Landroid/content/Intent; (\"image/png\")",
                                  }));
    const auto errors = Lines(LogLevel::Error);
    // In order: the missing class, the call on its empty handle, the constructor, setType, and the
    // argument of the wrong type. The assertion guards the indexing below.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_NE(errors[0].find("com.brisklet.plugins.DeviceInfo"), std::string::npos);
    EXPECT_NE(errors[1].find("OpenCamera()V"), std::string::npos);
    EXPECT_NE(errors[2].find("android.content.Intent.<init>()V"), std::string::npos);
    EXPECT_NE(errors[3].find("android.content.Intent.setType(Ljava/lang/String;)"), std::string::npos);
    // Arguments are counted from 1 in the message.
    EXPECT_NE(errors[4].find("argument 1 is int 1, parameter type is J"), std::string::npos);
}

TEST_F(RecordingAndroidBridgeTest, RefusesHandlesItDidNotMake) {
    // A handle of the JNI bridge, say, must not be recorded as if it were one of ours.
    class OtherRef final : public JavaRef {
    public:
        // The type name and label are spelled just as the bridge's own first Intent would be, so
        // the texts cannot tell the two apart and the bridge has to look at the handle itself.
        OtherRef() : JavaRef("android.content.Intent", "android.content.Intent#1") {}
    };
    JavaObject alien(std::make_shared<OtherRef>());
    EXPECT_FALSE(bridge.CallVoid(alien, "run", "()V"));
    // The refusal comes before recording, so the only trace is the error counted below.
    EXPECT_TRUE(bridge.CallTexts().empty());
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 1);
}

}  // namespace
