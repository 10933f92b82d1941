// Schedules the daily reminders every time the program starts: each entry of the scene's list
// one day after this start, with its texts in the device language. Lives until the program ends.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class MyLocalNotification : public Engine::Component {
public:
    struct NotificationBase {
        std::string title;  // localisation key
        std::string message;  // localisation key
        bool sound = false;
        bool vibrate = false;
        bool light = false;
    };

    struct NotificatoinTime {
        NotificationBase baseNotification;
        int hour = 0;
        int minute = 0;
        int daysDelay = 0;

        NotificatoinTime() = default;
        NotificatoinTime(NotificationBase baseNotification_, int hour_, int minute_, int daysDelay_)
            : baseNotification(std::move(baseNotification_)), hour(hour_), minute(minute_), daysDelay(daysDelay_) {}
    };

    static constexpr const char* startKey = "notification_start";
    static constexpr const char* hourKey = "notification_hour";
    static constexpr const char* minuteKey = "notification_minute";
    // Every reminder comes one day after the start that schedules it.
    static constexpr long long delaySeconds = 86400;

    int defaultHour = 12;
    int defaultMinute = 0;
    // Entry j is notification j + 1.
    std::vector<NotificatoinTime> notificationsTime;

    // The instance that started last; no guard against a second copy.
    static inline Engine::Ref<MyLocalNotification> myLocalNotification;

    // The game's reminders on an object of their own: every start of the program makes one.
    static MyLocalNotification& CreateWithGameReminders();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ScheduleNotifications();
};
