// The device-info sample's calls as the plugin receives them in the JVM, and a missing or
// failing plugin that is logged and survived.
#include <gtest/gtest.h>

#include "game/services/NativeFeatues.h"
#include "tests/game/services/ServicesHost.h"

namespace {

using namespace ServicesTest;

#ifdef QM_HAVE_TEST_JVM

// Creates the NativeFeatues component on the JVM bridge and checks that its operations reach the
// plugin class as single calls. Creation looks up the class, keeps it in the static
// nativeJavaClass and hands over the activity; the operations then go through that handle. The
// tests therefore control the class name before creation and clear the handle afterwards.
class NativeFeatuesTest : public JvmTest {
protected:
    // This destructor runs before the base fixture's members are destroyed, so the static handle
    // is released while the bridge still exists.
    ~NativeFeatuesTest() override { NativeFeatues::nativeJavaClass = {}; }
    const std::string device = "com.brisklet.plugins.DeviceInfo.";
};

TEST_F(NativeFeatuesTest, EachOperationCallsItsPluginMethod) {
    auto& sample = Make<NativeFeatues>("NativeFeatues");
    // No frame has been stepped: the context is handed over as soon as the component is made.
    EXPECT_EQ(QmTest::JavaCallLog(), std::vector<std::string>{device + "SetContext(org.libsdl.app.SDLActivity)"});
    struct Case {
        // A pointer to member lets one loop run all the operations on the same object.
        void (NativeFeatues::*operation)();
        std::string received;
    };
    const Case cases[] = {
        {&NativeFeatues::ShowShortToast, "ShowToast(\"This is short toast test.\", false)"},
        {&NativeFeatues::ShowLongToast, "ShowToast(\"This is long toast test.\", true)"},
        {&NativeFeatues::ShowAlertDialog,
         "ShowAlertDialog(\"This is alert dialog title.\", \"Sample message\", \"Dismiss\", true)"},
        {&NativeFeatues::Share, "Share(\"This is shared text.\", \"Example share intent\")"},
        {&NativeFeatues::OpenCamera, "OpenCamera()"},
        {&NativeFeatues::SendNotification, "SendNotification(\"Notification title\", \"Notification content\")"},
    };
    for (const auto& c : cases) {
        QmTest::ClearJavaCallLog();
        (sample.*c.operation)();
        EXPECT_EQ(QmTest::JavaCallLog(), std::vector<std::string>{device + c.received});
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(NativeFeatuesTest, MissingPluginIsLoggedAndEveryOperationDoesNothing) {
    const std::string saved = NativeFeatues::pluginClassName;
    NativeFeatues::pluginClassName = "com.brisklet.plugins.NoDeviceInfo";
    auto& sample = Make<NativeFeatues>();
    // The name is only needed while the component is created, so it can be restored at once. The
    // operations below still do nothing because the handle stayed empty.
    NativeFeatues::pluginClassName = saved;
    EXPECT_FALSE(NativeFeatues::nativeJavaClass);
    sample.ShowShortToast();
    sample.OpenCamera();
    EXPECT_EQ(QmTest::JavaCallLog(), std::vector<std::string>{});
    std::string errors = Joined(Errors());
    EXPECT_NE(errors.find("com.brisklet.plugins.NoDeviceInfo"), std::string::npos) << errors;
}

TEST_F(NativeFeatuesTest, FailingPluginMethodIsLoggedAndSurvived) {
    auto& sample = Make<NativeFeatues>();
    // Requested after creation, so the context call has already gone through and only the toast
    // fails.
    QmTest::FailJavaCall("com.brisklet.plugins.DeviceInfo.ShowToast");
    sample.ShowLongToast();
    std::string errors = Joined(Errors());
    EXPECT_NE(errors.find("ShowToast"), std::string::npos) << errors;
    EXPECT_NE(errors.find("requested failure"), std::string::npos) << errors;
    sample.OpenCamera();
    EXPECT_EQ(QmTest::JavaCallLog().back(), device + "OpenCamera()");
}

#endif

}  // namespace
