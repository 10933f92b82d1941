// The game's side of the Android local-notification plugin: each request becomes one static call
// of the plugin's manager class through the runtime's bridge. Silent from Android 12 on, and
// wherever the platform version cannot be read.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class LocalNotificationPlugin {
public:
    LocalNotificationPlugin() = delete;

    enum class NotificationExecuteMode { Inexact = 0, Exact = 1, ExactAndAllowWhileIdle = 2 };

    // Four 8-bit channels; alpha never reaches the plugin.
    struct Color32 {
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
        // Red in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
        std::int32_t ToRgb() const { return (std::int32_t{r} << 16) | (std::int32_t{g} << 8) | std::int32_t{b}; }
    };

    static inline std::string fullClassName = "com.brisklet.plugins.LocalNotificationManager";
    // SDL's activity hosts the game; the plugin opens it when a notification is tapped.
    static inline std::string mainActivityClassName = "org.libsdl.app.SDLActivity";
    static constexpr int startVersionSdkIgnore = 31;

    static constexpr const char* smallIconName = "notify_icon_small";

    // The static int "SDK_INT" of android.os.Build$VERSION; empty (with the bridge's error line)
    // when there is no bridge or the read failed.
    static std::optional<int> GetSDKInt();
    // Platform version 30 or lower. An unknown version counts as too new: nothing is sent.
    static bool IsActivity();

    // A title or message of nullopt travels as a Java null (a missing localisation key).
    using Text = std::optional<std::string>;

    static void SendNotification(int id, std::chrono::duration<double> delay, const Text& title, const Text& message);
    static void SendNotification(int id, std::int64_t delay, const Text& title, const Text& message, Color32 bgColor,
                                 bool sound, bool vibrate, bool lights, const std::string& bigIcon,
                                 NotificationExecuteMode executeMode);
    static void SendRepeatingNotification(int id, std::int64_t delay, std::int64_t timeout, const Text& title,
                                          const Text& message, Color32 bgColor, bool sound, bool vibrate, bool lights,
                                          const std::string& bigIcon);
    static void CancelNotification(int id);

    static constexpr const char* setNotificationSignature =
        "(IJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;IIILjava/lang/String;Ljava/lang/String;IILjava/lang/"
        "String;)V";
    static constexpr const char* setRepeatingNotificationSignature =
        "(IJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;JIIILjava/lang/String;Ljava/lang/String;ILjava/lang/"
        "String;)V";
};
