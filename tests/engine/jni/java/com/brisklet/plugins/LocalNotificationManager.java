// Stand-in for the local-notification plugin's manager class; records each schedule.
package com.brisklet.plugins;

import qmtest.CallLog;

public class LocalNotificationManager {
    private static final String NAME = "com.brisklet.plugins.LocalNotificationManager";

    public static void SetNotification(int id, long delayMs, String title, String message, String ticker,
                                       int sound, int vibrate, int lights, String bigIcon, String smallIcon,
                                       int bgColor, int executeMode, String activityClassName) {
        CallLog.record(NAME, "SetNotification", id, delayMs, title, message, ticker, sound, vibrate, lights,
                       bigIcon, smallIcon, bgColor, executeMode, activityClassName);
    }

    public static void SetRepeatingNotification(int id, long delayMs, String title, String message, String ticker,
                                                long timeoutMs, int sound, int vibrate, int lights, String bigIcon,
                                                String smallIcon, int bgColor, String activityClassName) {
        CallLog.record(NAME, "SetRepeatingNotification", id, delayMs, title, message, ticker, timeoutMs, sound,
                       vibrate, lights, bigIcon, smallIcon, bgColor, activityClassName);
    }

    public static void CancelNotification(int id) { CallLog.record(NAME, "CancelNotification", id); }
}
