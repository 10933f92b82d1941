// Stand-in for the Android activity.
package android.app;

public class Activity extends android.content.Context {
    @Override
    public String toString() { return getClass().getName(); }
}
