/*
 * Creates the reminder object with its two entries and, when it starts, hands each entry to
 * LocalNotificationPlugin. Start() also stores the default hour and minute once. The list must be
 * filled before Start() runs, as that is where it is scheduled.
 */
#include "game/services/MyLocalNotification.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PreferenceStore.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/services/LocalNotificationPlugin.h"

using namespace Engine;

MyLocalNotification& MyLocalNotification::CreateWithGameReminders() {
    auto& n = GameObject::Create("MyLocalNotification").AddComponent<MyLocalNotification>();
    // Within the inner braces the flags are sound, vibrate and light, so the second reminder does
    // not vibrate.
    n.notificationsTime = {
        {{"Notification.Daily.Title", "Notification.Daily.Message", true, true, true}, 12, 0, 1},
        {{"Notification.Stars.Title", "Notification.Stars.Message", true, false, true}, 18, 0, 1},
    };
    return n;
}

void MyLocalNotification::Start() {
    myLocalNotification = Ref<MyLocalNotification>(this);

    PreferenceStore* prefs = Runtime::Current().prefs;
    if (prefs == nullptr) {
        Log::Warning("MyLocalNotification: no preference store, the notification settings are not stored");
    } else if (prefs->GetInt(startKey, 0) == 0) {
        prefs->SetInt(hourKey, defaultHour);
        prefs->SetInt(minuteKey, defaultMinute);
        prefs->SetInt(startKey, 1);
    }

    ScheduleNotifications();
    gameObject().DontDestroyOnLoad();
}

void MyLocalNotification::OnDestroy() {
    if (myLocalNotification.Get() == this) myLocalNotification.Reset();
}

void MyLocalNotification::ScheduleNotifications() {
    const auto& strings = Quillmoor::Utils::LocalizedStringHelper::Instance();
    for (std::size_t j = 0; j < notificationsTime.size(); ++j) {
        const NotificationBase& entry = notificationsTime[j].baseNotification;
        // Ids follow list position, so the two reminders are 1 and 2 on every start, and
        // reordering the list changes them. The delay of 86400 s reaches the plugin as 86400000
        // ms.
        LocalNotificationPlugin::SendNotification(static_cast<int>(j + 1), delaySeconds, strings.Find(entry.title),
                                                  strings.Find(entry.message), {255, 68, 68, 255}, entry.sound,
                                                  entry.vibrate, entry.light, "app_icon",
                                                  LocalNotificationPlugin::NotificationExecuteMode::Inexact);
    }
}
