// Test controls for the device stand-ins.
package qmtest;

public final class Device {
    private Device() {}

    public static void setSdkInt(int version) { android.os.Build.VERSION.SDK_INT = version; }
}
