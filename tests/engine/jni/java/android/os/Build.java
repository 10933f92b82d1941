// Stand-in for the build information; tests change the platform version through qmtest.Device.
package android.os;

public class Build {
    public static String MODEL = "Stand-in";

    public static class VERSION {
        public static int SDK_INT = 30;
    }
}
