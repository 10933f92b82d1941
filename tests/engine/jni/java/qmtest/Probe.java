// A class for the bridge's own tests: fields and methods of every type the bridge carries.
package qmtest;

public class Probe {
    public static boolean BOOL_FIELD = true;
    public static int INT_FIELD = 42;
    public static long LONG_FIELD = 1L << 40;
    public static String STRING_FIELD = "h\u00e9llo \ud83d\ude00";
    public static String NULL_STRING = null;
    public static Probe INSTANCE = new Probe("static");
    public static Probe NULL_PROBE = null;

    private final String name;
    private int count;

    public Probe(String name) {
        this.name = name;
        CallLog.record("qmtest.Probe", "<init>", name);
    }

    public Probe() { this("unnamed"); }

    public static boolean echoBool(boolean v) { return v; }
    public static int echoInt(int v) { return v; }
    public static long echoLong(long v) { return v; }
    public static String echoString(String v) { return v; }
    public static Object echoObject(Object v) { return v; }
    public static Probe echoProbe(Probe v) { return v; }
    public static int length(String v) { return v == null ? -1 : v.length(); }
    public static int codePointAt(String v, int i) { return v.codePointAt(i); }
    public static String loneSurrogate() { return "a\ud800b"; }
    public static String describeObject(Object v) { return v == null ? "null" : v.getClass().getName(); }

    // All carried types at once, in order, so a swapped argument shows.
    public static String mixed(int i, long l, String s, boolean z, Probe p) {
        CallLog.record("qmtest.Probe", "mixed", i, l, s, z, p);
        return i + "|" + l + "|" + s + "|" + z + "|" + (p == null ? "null" : p.name);
    }

    public static void fail(String message) { throw new RuntimeException(message); }
    public static int failInt() { throw new IllegalStateException("no int today"); }

    public String getName() { return name; }
    public int bump(int by) { count += by; return count; }
    public Probe self() { return this; }
    public void failHere() { throw new UnsupportedOperationException("not on " + name); }

    @Override
    public String toString() { return "Probe(" + name + ")"; }
}
