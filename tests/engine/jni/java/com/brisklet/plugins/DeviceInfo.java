// Stand-in for the device-info plugin's native class; records each call.
package com.brisklet.plugins;

import android.content.Context;
import qmtest.CallLog;

public class DeviceInfo {
    private static final String NAME = "com.brisklet.plugins.DeviceInfo";

    public static void SetContext(Context context) { CallLog.record(NAME, "SetContext", context); }
    public static void ShowToast(String text, boolean isLong) { CallLog.record(NAME, "ShowToast", text, isLong); }
    public static void ShowAlertDialog(String title, String message, String button, boolean cancelable) {
        CallLog.record(NAME, "ShowAlertDialog", title, message, button, cancelable);
    }
    public static void Share(String text, String subject) { CallLog.record(NAME, "Share", text, subject); }
    public static void OpenCamera() { CallLog.record(NAME, "OpenCamera"); }
    public static void SendNotification(String title, String content) {
        CallLog.record(NAME, "SendNotification", title, content);
    }
}
