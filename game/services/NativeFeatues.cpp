/*
 * Finds the native plugin's Java class once in Awake(), gives it the current activity as its
 * context, and then offers methods that each send one fixed sample request. They all go through
 * CallPlugin(), which uses the class handle Awake() stored.
 */
#include "game/services/NativeFeatues.h"

#include "engine/core/Runtime.h"
#include "engine/platform/AndroidBridge.h"
#include "game/services/PlayerActivity.h"

using namespace Engine;

namespace {

// JNI descriptor of a Java string, joined into the method signatures below.
constexpr const char* kString = "Ljava/lang/String;";

AndroidBridge* Bridge() {
    Runtime* rt = Runtime::TryCurrent();
    return rt != nullptr ? rt->bridge : nullptr;
}

// Does nothing if Awake() found no class or there is no bridge now, so callers need no check of
// their own.
void CallPlugin(const char* method, const std::string& signature, const JavaArgs& args = {}) {
    AndroidBridge* bridge = Bridge();
    if (!NativeFeatues::nativeJavaClass || bridge == nullptr) return;
    bridge->CallStaticVoid(NativeFeatues::nativeJavaClass, method, signature, args);
}

}  // namespace

void NativeFeatues::Awake() {
    AndroidBridge* bridge = Bridge();
    if (bridge == nullptr) return;
    nativeJavaClass = bridge->FindClass(pluginClassName);
    if (!nativeJavaClass) return;
    JavaObject activity = PlayerActivity::Current(*bridge);
    bridge->CallStaticVoid(nativeJavaClass, "SetContext", "(Landroid/content/Context;)V", {JObject(activity)});
}

void NativeFeatues::ShowShortToast() {
    // The signature becomes (Ljava/lang/String;Z)V, a string and a boolean; false goes with the
    // short toast and true with the long one. Wrapping the first piece in std::string is needed,
    // as two character pointers cannot be added.
    CallPlugin("ShowToast", std::string("(") + kString + "Z)V", {JString("This is short toast test."), JBool(false)});
}

void NativeFeatues::ShowLongToast() {
    CallPlugin("ShowToast", std::string("(") + kString + "Z)V", {JString("This is long toast test."), JBool(true)});
}

void NativeFeatues::ShowAlertDialog() {
    CallPlugin("ShowAlertDialog", std::string("(") + kString + kString + kString + "Z)V",
               {JString("This is alert dialog title."), JString("Sample message"), JString("Dismiss"), JBool(true)});
}

void NativeFeatues::Share() {
    CallPlugin("Share", std::string("(") + kString + kString + ")V",
               {JString("This is shared text."), JString("Example share intent")});
}

void NativeFeatues::OpenCamera() { CallPlugin("OpenCamera", "()V"); }

void NativeFeatues::SendNotification() {
    CallPlugin("SendNotification", std::string("(") + kString + kString + ")V",
               {JString("Notification title"), JString("Notification content")});
}
