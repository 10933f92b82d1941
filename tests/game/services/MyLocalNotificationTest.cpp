// The reminders scheduled at start: the stored settings on the first start only, one call per
// entry one day ahead with its localised texts, and the same again at every later start, also
// across a restart of the program on the same store file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/platform/SqlitePreferenceStore.h"
#include "game/services/LocalNotificationPlugin.h"
#include "game/services/MyLocalNotification.h"
#include "tests/game/services/ServicesHost.h"

namespace {

using namespace ServicesTest;
using Entry = MyLocalNotification::NotificatoinTime;

// Starts MyLocalNotification on a headless host and checks both of its effects: the three stored
// settings and one plugin call for each entry. The component is added first, its entries and
// defaults are filled in, and only then does a frame step let it start and schedule. PluginCalls
// turns the bridge's record into the text form the JVM log uses, so the same expected lines serve
// both kinds of test. The restart test repeats the sequence with a new host on the same preference
// file.
std::vector<Entry> GameReminders() {
    return {Entry({"Notification.Daily.Title", "Notification.Daily.Message", true, true, false}, 12, 0, 1),
            Entry({"Notification.Stars.Title", "Notification.Stars.Message", false, true, true}, 18, 30, 3)};
}

// The id is the entry's position counted from 1. The delay is one day, 24 * 3600 * 1000 = 86400000
// ms, and the entry's own 12, 0 and 1 appear nowhere in the call.
const char* kDaily =
    "SetNotification(1, 86400000L, \"The elements are waiting\", \"A new day, a fresh puzzle. Come back and clear a "
    "board!\", \"A new day, a fresh puzzle. Come back and clear a board!\", 1, 1, 0, \"app_icon\", "
    "\"notify_icon_small\", 16729156, 0, \"org.libsdl.app.SDLActivity\")";
// Second entry, so id 2. Its flags false, true, true become 0, 1, 1, and the delay is still one
// day although the entry holds 18, 30 and 3.
const char* kStars =
    "SetNotification(2, 86400000L, \"Stars to collect\", \"Replay a level and earn all three stars.\", \"Replay a "
    "level and earn all three stars.\", 0, 1, 1, \"app_icon\", \"notify_icon_small\", 16729156, 0, "
    "\"org.libsdl.app.SDLActivity\")";

// The complete expected content of the store, in the order All() returns it. Comparing against the
// whole list also catches any extra key.
std::vector<std::pair<std::string, Engine::PreferenceValue>> Keys(int start, int hour, int minute) {
    return {{"notification_hour", hour}, {"notification_minute", minute}, {"notification_start", start}};
}

// The plugin calls the desktop bridge recorded, in the JVM's text form.
std::vector<std::string> PluginCalls(const Engine::RecordingAndroidBridge& bridge) {
    std::vector<std::string> calls;
    // Only static calls on the plugin's class are kept, so other bridge traffic such as the
    // version lookup does not disturb the comparison.
    for (const auto& c : bridge.Calls())
        if (c.kind == Engine::AndroidCall::Kind::CallStatic && c.className == LocalNotificationPlugin::fullClassName) {
            std::string text = c.member + "(";
            // The separator goes before every argument but the first, giving for example
            // "CancelNotification(3)" for one argument.
            for (std::size_t i = 0; i < c.args.size(); ++i) text += (i ? ", " : "") + c.args[i];
            calls.push_back(text + ")");
        }
    return calls;
}

class MyLocalNotificationDesktopTest : public RecordingTest {
protected:
    // The entries are assigned between adding the component and stepping the frame. Scheduling
    // happens in that frame, so entries set afterwards would come too late.
    MyLocalNotification& Start(std::vector<Entry> entries = GameReminders()) {
        auto& n = Make<MyLocalNotification>("Notifications");
        n.notificationsTime = std::move(entries);
        host.StepFrame();
        return n;
    }
};

TEST_F(MyLocalNotificationDesktopTest, FirstStartStoresTheDefaultsAndSchedulesEveryEntry) {
    auto& n = Start();
    EXPECT_EQ(host.prefs().All(), Keys(1, 12, 0));
    // The order of the calls follows the order of the list.
    EXPECT_EQ(PluginCalls(bridge), (std::vector<std::string>{kDaily, kStars}));
    EXPECT_EQ(MyLocalNotification::myLocalNotification.Get(), &n);
    EXPECT_TRUE(n.gameObject().survivesSceneLoad());
    // Each schedule is also on the desktop log.
    std::string info = Joined(LinesAt(host.log(), Engine::LogLevel::Info));
    EXPECT_NE(info.find("SetNotification"), std::string::npos) << info;
}

TEST_F(MyLocalNotificationDesktopTest, LaterStartsLeaveTheStoredSettings) {
    // A start flag of 1 marks the settings as already stored. The default hour of 20 set below
    // must then not replace the stored 7.
    host.prefs().SetInt("notification_start", 1);
    host.prefs().SetInt("notification_hour", 7);
    host.prefs().SetInt("notification_minute", 45);
    auto& n = Make<MyLocalNotification>();
    n.defaultHour = 20;
    host.StepFrame();
    EXPECT_EQ(host.prefs().All(), Keys(1, 7, 45));
}

TEST_F(MyLocalNotificationDesktopTest, SceneDefaultsAreStoredOnTheFirstStart) {
    auto& n = Make<MyLocalNotification>();
    // Values set on the component before its first frame are the ones written, in place of the
    // built-in 12:00.
    n.defaultHour = 9;
    n.defaultMinute = 30;
    host.StepFrame();
    EXPECT_EQ(host.prefs().All(), Keys(1, 9, 30));
}

TEST_F(MyLocalNotificationDesktopTest, EmptyListSchedulesNothingAndStillStoresTheKeys) {
    // Storing the settings does not depend on having anything to schedule.
    Start({});
    EXPECT_EQ(host.prefs().All(), Keys(1, 12, 0));
    EXPECT_EQ(PluginCalls(bridge), std::vector<std::string>{});
}

TEST_F(MyLocalNotificationDesktopTest, MissingKeysGiveNoText) {
    // Neither text is found, and the call is still made with null in their places. The message
    // fills two places, so there are three nulls in all.
    Start({Entry({"Notification.Nothing.Title", "", true, false, false}, 0, 0, 0)});
    EXPECT_EQ(PluginCalls(bridge), std::vector<std::string>{"SetNotification(1, 86400000L, null, null, null, 1, 0, 0, "
                                                            "\"app_icon\", \"notify_icon_small\", 16729156, 0, "
                                                            "\"org.libsdl.app.SDLActivity\")"});
}

TEST_F(MyLocalNotificationDesktopTest, Android12AndLaterGetNothingButTheKeysAreStored) {
    // 31 is the first platform the plugin refuses. The settings are written outside that gate, so
    // they are there even though no call is made.
    bridge.SetStaticField("android.os.Build$VERSION", "SDK_INT", Engine::JInt(31));
    Start();
    EXPECT_EQ(PluginCalls(bridge), std::vector<std::string>{});
    EXPECT_EQ(host.prefs().All(), Keys(1, 12, 0));
}

TEST_F(MyLocalNotificationDesktopTest, EveryCopySchedulesAgainUnderTheSameIds) {
    Start();
    // A second copy is not removed. It repeats ids 1 and 2, and the static handle moves on to it.
    auto& second = Start();
    EXPECT_EQ(PluginCalls(bridge), (std::vector<std::string>{kDaily, kStars, kDaily, kStars}));
    EXPECT_EQ(MyLocalNotification::myLocalNotification.Get(), &second);
    EXPECT_TRUE(second.gameObject().survivesSceneLoad());
}

// Two runs of the program on one store file: the first stores its defaults, the second keeps
// them and schedules the same reminders one day after its own start.
TEST(MyLocalNotificationRestartTest, SecondRunReschedulesAndKeepsTheStoredSettings) {
    const auto dir = std::filesystem::path(QM_BINARY_DIR) / "tests-tmp" / "notification-restart";
    // Leftovers from an interrupted run would make the first start look like a later one, so the
    // folder is emptied first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = Engine::SqlitePreferenceStore::FileIn(dir);

    // One whole run of the program. Host, store and bridge are locals, so the store object is gone
    // before the next run opens the file, and only the file carries state across.
    auto run = [&](int defaultHour, int defaultMinute) {
        // The string table is a singleton that would otherwise outlive the host, so it is reset at
        // both ends of the run.
        Quillmoor::Utils::LocalizedStringHelper::ResetInstance();
        Engine::HeadlessHost host;
        host.SetPrefs(std::make_unique<Engine::SqlitePreferenceStore>(file));
        Engine::RecordingAndroidBridge bridge;
        host.runtime().bridge = &bridge;
        auto& n = host.world().CreateObject("Notifications", nullptr, false).AddComponent<MyLocalNotification>();
        n.notificationsTime = GameReminders();
        n.defaultHour = defaultHour;
        n.defaultMinute = defaultMinute;
        host.StepFrame();
        // The calls are copied out as strings because the bridge ends with this function.
        auto calls = PluginCalls(bridge);
        Quillmoor::Utils::LocalizedStringHelper::ResetInstance();
        return calls;
    };

    EXPECT_EQ(run(9, 30), (std::vector<std::string>{kDaily, kStars}));
    // This run has different defaults, 12:00 against 9:30, so an overwritten setting would show in
    // the final check.
    EXPECT_EQ(run(12, 0), (std::vector<std::string>{kDaily, kStars}));
    // Read through a fresh store object, so the values come from the file and not from a run's
    // memory.
    Engine::SqlitePreferenceStore reopened(file);
    EXPECT_EQ(reopened.All(), Keys(1, 9, 30));
    std::filesystem::remove_all(dir);
}

#ifdef QM_HAVE_TEST_JVM

class MyLocalNotificationJvmTest : public JvmTest {};

TEST_F(MyLocalNotificationJvmTest, ThePluginReceivesOneScheduleAnEntry) {
    auto& n = Make<MyLocalNotification>();
    n.notificationsTime = GameReminders();
    host.StepFrame();
    const std::string manager = "com.brisklet.plugins.LocalNotificationManager.";
    EXPECT_EQ(QmTest::JavaCallLog(), (std::vector<std::string>{manager + kDaily, manager + kStars}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(MyLocalNotificationJvmTest, FailingPluginLeavesTheStartComplete) {
    QmTest::FailJavaCall("com.brisklet.plugins.LocalNotificationManager.SetNotification");
    auto& n = Make<MyLocalNotification>();
    n.notificationsTime = GameReminders();
    host.StepFrame();
    // Both entries were tried, each failure logged; the settings are stored and the service stays.
    EXPECT_EQ(QmTest::JavaCallLog().size(), 2u);
    // A failure on the first entry does not stop the loop; two entries give two logged calls and
    // two errors.
    EXPECT_EQ(Errors().size(), 2u) << Joined(Errors());
    EXPECT_EQ(host.prefs().All(), Keys(1, 12, 0));
    EXPECT_TRUE(n.gameObject().survivesSceneLoad());
}

#endif

}  // namespace
