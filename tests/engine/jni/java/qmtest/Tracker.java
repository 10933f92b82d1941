// Tells whether an object is still reachable: a handle that really released its reference lets
// the object be collected.
package qmtest;

import java.lang.ref.WeakReference;

public final class Tracker {
    private static WeakReference<Object> tracked = new WeakReference<>(null);

    private Tracker() {}

    public static Probe newTracked(String name) {
        Probe p = new Probe(name);
        tracked = new WeakReference<>(p);
        return p;
    }

    // A full collection, then whether the tracked object is gone.
    public static boolean collected() {
        for (int i = 0; i < 5 && tracked.get() != null; ++i) System.gc();
        return tracked.get() == null;
    }
}
