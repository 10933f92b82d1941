/*
 * Sends, repeats and cancels Android notifications through static Java calls. Each public request
 * first passes IsActivity(), then looks up the plugin class, and ends quietly if either step
 * fails. Delays arrive in seconds and leave in milliseconds, and the arguments are packed in the
 * order the JNI signatures in the header give.
 */
#include "game/services/LocalNotificationPlugin.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AndroidBridge.h"

using namespace Engine;

namespace {

// Null when no runtime is current or the runtime has no bridge.
AndroidBridge* Bridge() {
    Runtime* rt = Runtime::TryCurrent();
    return rt != nullptr ? rt->bridge : nullptr;
}

JavaValue TextArg(const LocalNotificationPlugin::Text& text) { return text ? JString(*text) : JNull(); }

// Seconds to the plugin's milliseconds, held at the ends of the 64-bit range instead of wrapping.
std::int64_t Millis(std::int64_t seconds) {
    // The largest whole number of seconds that still fits after multiplying: 9223372036854775 s
    // gives 9223372036854775000 ms, while one second more would overflow, which is undefined for
    // signed integers.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000;
    if (seconds > limit) return std::numeric_limits<std::int64_t>::max();
    if (seconds < -limit) return std::numeric_limits<std::int64_t>::min();
    return seconds * 1000;
}

}  // namespace

std::optional<int> LocalNotificationPlugin::GetSDKInt() {
    AndroidBridge* bridge = Bridge();
    if (bridge == nullptr) return std::nullopt;
    // The handle is released when it goes out of scope, whether the read worked or not.
    JavaClass version = bridge->FindClass("android.os.Build$VERSION");
    if (!version) return std::nullopt;
    return bridge->GetStaticInt(version, "SDK_INT");
}

bool LocalNotificationPlugin::IsActivity() {
    std::optional<int> sdk = GetSDKInt();
    // An empty version gives false before it is dereferenced. Version 30 passes, 31 does not.
    return sdk && *sdk < startVersionSdkIgnore;
}

void LocalNotificationPlugin::SendNotification(int id, std::chrono::duration<double> delay, const Text& title,
                                               const Text& message) {
    // The range tests come before the cast because converting an out-of-range double to an integer
    // is undefined. NaN fails both comparisons and is caught by being unequal to itself, giving 0.
    // Otherwise the fraction is dropped: 1.9 becomes 1 and -1.9 becomes -1.
    double seconds = delay.count();
    // Truncated to a 32-bit whole number; a span outside that range is held at its end.
    std::int32_t whole = seconds >= 2147483647.0    ? std::numeric_limits<std::int32_t>::max()
                         : seconds <= -2147483648.0 ? std::numeric_limits<std::int32_t>::min()
                         : seconds != seconds       ? 0
                                                    : static_cast<std::int32_t>(seconds);
    // The short form fills in a white background, sound, vibration and lights on, an empty big
    // icon name and inexact timing.
    SendNotification(id, whole, title, message, Color32{255, 255, 255, 255}, true, true, true, "",
                     NotificationExecuteMode::Inexact);
}

void LocalNotificationPlugin::SendNotification(int id, std::int64_t delay, const Text& title, const Text& message,
                                               Color32 bgColor, bool sound, bool vibrate, bool lights,
                                               const std::string& bigIcon, NotificationExecuteMode executeMode) {
    // This test must stay ahead of the dereference below: IsActivity() is true only if GetSDKInt()
    // found a bridge.
    if (!IsActivity()) return;
    AndroidBridge& bridge = *Bridge();
    JavaClass plugin = bridge.FindClass(fullClassName);
    if (!plugin) return;
    Log::Info("Local notification " + std::to_string(id) + " in " + std::to_string(delay) +
              " s: " + title.value_or("(no title)"));
    // Order and types must follow setNotificationSignature, because the signature string is not
    // checked against this list at compile time. The message fills both the second and third text
    // slots, and the switches travel as 0 or 1 since the signature has ints there.
    bridge.CallStaticVoid(
        plugin, "SetNotification", setNotificationSignature,
        {JInt(id), JLong(Millis(delay)), TextArg(title), TextArg(message), TextArg(message), JInt(sound ? 1 : 0),
         JInt(vibrate ? 1 : 0), JInt(lights ? 1 : 0), JString(bigIcon), JString(smallIconName), JInt(bgColor.ToRgb()),
         JInt(static_cast<int>(executeMode)), JString(mainActivityClassName)});
}

void LocalNotificationPlugin::SendRepeatingNotification(int id, std::int64_t delay, std::int64_t timeout,
                                                        const Text& title, const Text& message, Color32 bgColor,
                                                        bool sound, bool vibrate, bool lights,
                                                        const std::string& bigIcon) {
    if (!IsActivity()) return;
    AndroidBridge& bridge = *Bridge();
    JavaClass plugin = bridge.FindClass(fullClassName);
    if (!plugin) return;
    // Unlike the single notification, this signature has a second long, the repeat interval in
    // milliseconds, after the three texts, and no execute mode before the activity name.
    bridge.CallStaticVoid(
        plugin, "SetRepeatingNotification", setRepeatingNotificationSignature,
        {JInt(id), JLong(Millis(delay)), TextArg(title), TextArg(message), TextArg(message), JLong(Millis(timeout)),
         JInt(sound ? 1 : 0), JInt(vibrate ? 1 : 0), JInt(lights ? 1 : 0), JString(bigIcon), JString(smallIconName),
         JInt(bgColor.ToRgb()), JString(mainActivityClassName)});
}

void LocalNotificationPlugin::CancelNotification(int id) {
    // Cancelling goes through the same version gate as sending, so it also does nothing from
    // version 31 on.
    if (!IsActivity()) return;
    AndroidBridge& bridge = *Bridge();
    JavaClass plugin = bridge.FindClass(fullClassName);
    if (!plugin) return;
    bridge.CallStaticVoid(plugin, "CancelNotification", "(I)V", {JInt(id)});
}
