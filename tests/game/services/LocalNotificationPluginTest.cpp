// The notification plugin's calls as the plugin receives them in the JVM: arguments, units and
// encodings of each method, the platform-version gate, and failures that are logged and survived.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "game/services/LocalNotificationPlugin.h"
#include "tests/game/services/ServicesHost.h"

namespace {

using namespace ServicesTest;
using Plugin = LocalNotificationPlugin;
using Mode = LocalNotificationPlugin::NotificationExecuteMode;

// Runs LocalNotificationPlugin against a bridge and compares the calls that come out with their
// expected text. One table of calls serves two JVM tests: the first checks the exact text of each
// call, the second checks that the whole table is sent or held back according to the platform
// version. The desktop tests cover an unreadable version and an absent bridge. Class name,
// platform number and call log are shared by the JVM tests, so each test clears or restores what
// it changes.
const std::string kManager = "com.brisklet.plugins.LocalNotificationManager.";
const std::string kActivity = "\"org.libsdl.app.SDLActivity\"";

// One call and the single line it must produce. The call is stored as a function so that the table
// can be replayed under different platform numbers.
struct CallCase {
    const char* name;
    std::function<void()> call;
    std::string received;  // what the stand-in recorded, after the class name
};

// Seconds become milliseconds with an L suffix, the message is sent twice, and the colour is one
// number. In the short form the fraction of a second is cut before the conversion: 90.9 s goes out
// as 90000, not 90900.
const CallCase kCalls[] = {
    {"long form with the game's colour",
     [] {
         // 86400 s gives 86400000 ms, and the colour is 255 * 65536 + 68 * 256 + 68 = 16729156.
         Plugin::SendNotification(1, 86400, "t", "m", {255, 68, 68, 255}, true, false, true, "app_icon", Mode::Inexact);
     },
     "SetNotification(1, 86400000L, \"t\", \"m\", \"m\", 1, 0, 1, \"app_icon\", \"notify_icon_small\", 16729156, 0, " +
         kActivity + ")"},
    {"alpha never travels",
     [] {
         // Same call with alpha 0 instead of 255; the number sent must not change.
         Plugin::SendNotification(1, 86400, "t", "m", {255, 68, 68, 0}, true, false, true, "app_icon", Mode::Inexact);
     },
     "SetNotification(1, 86400000L, \"t\", \"m\", \"m\", 1, 0, 1, \"app_icon\", \"notify_icon_small\", 16729156, 0, " +
         kActivity + ")"},
    {"each channel in its byte, exact mode",
     [] {
         // Three different channel values expose a swapped order: 1 * 65536 + 2 * 256 + 3 = 66051.
         Plugin::SendNotification(7, 1, "a", "b", {1, 2, 3, 4}, false, true, false, "", Mode::Exact);
     },
     "SetNotification(7, 1000L, \"a\", \"b\", \"b\", 0, 1, 0, \"\", \"notify_icon_small\", 66051, 1, " + kActivity +
         ")"},
    {"missing texts travel as null",
     [] {
         // A default colour goes out as 16777215, which is white with all three bytes at 255.
         Plugin::SendNotification(2, 5, std::nullopt, std::nullopt, {}, true, true, true, "x",
                                  Mode::ExactAndAllowWhileIdle);
     },
     "SetNotification(2, 5000L, null, null, null, 1, 1, 1, \"x\", \"notify_icon_small\", 16777215, 2, " + kActivity +
         ")"},
    {"a delay beyond 32 bits of milliseconds",
     [] {
         // 3000000 * 1000 = 3000000000 is above 2147483647, so the product has to be formed in 64
         // bits or it would overflow.
         Plugin::SendNotification(3, 3000000, "t", "m", {0, 0, 0, 255}, false, false, false, "", Mode::Inexact);
     },
     "SetNotification(3, 3000000000L, \"t\", \"m\", \"m\", 0, 0, 0, \"\", \"notify_icon_small\", 0, 0, " + kActivity +
         ")"},
    {"short form: whole seconds, white, everything on, inexact",
     [] { Plugin::SendNotification(5, std::chrono::duration<double>(90.9), "t", "m"); },
     "SetNotification(5, 90000L, \"t\", \"m\", \"m\", 1, 1, 1, \"\", \"notify_icon_small\", 16777215, 0, " + kActivity +
         ")"},
    {"short form from minutes", [] { Plugin::SendNotification(6, std::chrono::minutes(2), "t", "m"); },
     "SetNotification(6, 120000L, \"t\", \"m\", \"m\", 1, 1, 1, \"\", \"notify_icon_small\", 16777215, 0, " +
         kActivity + ")"},
    {"repeating",
     [] {
         // Both times are converted, 60 s to 60000 and 3600 s to 3600000. The interval follows the
         // texts, and this form sends no execute mode. Pure blue fills only the lowest byte, hence
         // 255.
         Plugin::SendRepeatingNotification(2, 60, 3600, "t", "m", {0, 0, 255, 255}, false, true, false, "big");
     },
     "SetRepeatingNotification(2, 60000L, \"t\", \"m\", \"m\", 3600000L, 0, 1, 0, \"big\", \"notify_icon_small\", "
     "255, " +
         kActivity + ")"},
    {"cancel", [] { Plugin::CancelNotification(3); }, "CancelNotification(3)"},
};

// ToRgb puts red in the highest of three bytes and drops alpha, so the first two colours give the
// same value.
TEST(LocalNotificationColour, RedGreenBlueInTheirBytes) {
    EXPECT_EQ((Plugin::Color32{255, 68, 68, 255}.ToRgb()), 0xFF4444);
    EXPECT_EQ((Plugin::Color32{255, 68, 68, 0}.ToRgb()), 0xFF4444);
    EXPECT_EQ((Plugin::Color32{0x12, 0x34, 0x56, 0x78}.ToRgb()), 0x123456);
}

// On the desktop bridge the version cannot be known when its class is missing: nothing is sent.
class LocalNotificationDesktopTest : public RecordingTest {};

// With no version to compare, the gate stays closed. The test searches the recorded calls for the
// manager's name instead of expecting an empty record, because reading the version may itself be
// recorded.
TEST_F(LocalNotificationDesktopTest, UnreadableVersionSendsNothing) {
    bridge.SetMissingClass("android.os.Build$VERSION");
    EXPECT_EQ(Plugin::GetSDKInt(), std::nullopt);
    EXPECT_FALSE(Plugin::IsActivity());
    Plugin::CancelNotification(1);
    for (const auto& call : bridge.CallTexts())
        EXPECT_EQ(call.find("LocalNotificationManager"), std::string::npos) << call;
}

// A null bridge is a normal state on this path: the calls return quietly and no error is logged.
TEST_F(LocalNotificationDesktopTest, NoBridgeSendsNothing) {
    host.runtime().bridge = nullptr;
    EXPECT_FALSE(Plugin::IsActivity());
    Plugin::CancelNotification(1);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

#ifdef QM_HAVE_TEST_JVM

// The base fixture starts on platform 30, which is inside the gate, so calls get through unless a
// test raises the number.
class LocalNotificationPluginTest : public JvmTest {};

TEST_F(LocalNotificationPluginTest, EachCallArrivesAsThePluginTakesIt) {
    for (const auto& c : kCalls) {
        // Clearing before each call lets the comparison demand exactly one line, which also
        // catches a call that is sent twice.
        QmTest::ClearJavaCallLog();
        c.call();
        EXPECT_EQ(QmTest::JavaCallLog(), std::vector<std::string>{kManager + c.received}) << c.name;
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(LocalNotificationPluginTest, PlatformVersionGate) {
    struct Gate {
        int sdk;
        bool active;
    };
    // 30 is the last platform that passes and 31 the first that does not. The number changes
    // within one process, so a version remembered from the first read would fail here.
    for (Gate g : {Gate{21, true}, Gate{30, true}, Gate{31, false}, Gate{34, false}}) {
        QmTest::SetJavaSdkInt(g.sdk);
        QmTest::ClearJavaCallLog();
        EXPECT_EQ(Plugin::GetSDKInt(), g.sdk);
        EXPECT_EQ(Plugin::IsActivity(), g.active) << g.sdk;
        for (const auto& c : kCalls) c.call();
        // Either every entry of the table arrives or none does, cancel included.
        EXPECT_EQ(QmTest::JavaCallLog().size(), g.active ? std::size(kCalls) : 0u) << "platform " << g.sdk;
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(LocalNotificationPluginTest, FailingPluginIsLoggedAndSurvived) {
    // The failure is requested for SetNotification alone, so the cancel below can show that the
    // bridge still works.
    QmTest::FailJavaCall("com.brisklet.plugins.LocalNotificationManager.SetNotification");
    Plugin::SendNotification(1, 86400, "t", "m", {}, true, true, true, "app_icon", Mode::Inexact);
    std::string errors = Joined(Errors());
    EXPECT_NE(errors.find("SetNotification"), std::string::npos) << errors;
    EXPECT_NE(errors.find("requested failure"), std::string::npos) << errors;
    // Nothing is left pending: the next call goes through.
    Plugin::CancelNotification(1);
    EXPECT_EQ(QmTest::JavaCallLog().back(), kManager + "CancelNotification(1)");
}

TEST_F(LocalNotificationPluginTest, MissingPluginIsLoggedAndSurvived) {
    // The class name is static, so it is put back before the checks; otherwise later tests would
    // look for a class that does not exist.
    const std::string saved = Plugin::fullClassName;
    Plugin::fullClassName = "com.brisklet.plugins.NotThere";
    Plugin::SendNotification(1, 86400, "t", "m", {}, true, true, true, "app_icon", Mode::Inexact);
    Plugin::CancelNotification(1);
    Plugin::fullClassName = saved;
    std::string errors = Joined(Errors());
    EXPECT_NE(errors.find("com.brisklet.plugins.NotThere"), std::string::npos) << errors;
    EXPECT_EQ(QmTest::JavaCallLog(), std::vector<std::string>{});
    // The real class is found again after the failed lookup, so a miss must not be remembered.
    Plugin::CancelNotification(2);
    EXPECT_EQ(QmTest::JavaCallLog(), std::vector<std::string>{kManager + "CancelNotification(2)"});
}

#else

// Keeps the suite's name in the report as skipped when there is no JVM to run the real tests.
TEST(LocalNotificationPluginTest, SkippedWithoutAJdk) {
    GTEST_SKIP() << "built without JNI; install openjdk-17-jdk-headless";
}

#endif

}  // namespace
