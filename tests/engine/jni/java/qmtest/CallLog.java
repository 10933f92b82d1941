// Every stand-in records its calls here, with argument values, for the tests to read back.
package qmtest;

import java.util.ArrayList;
import java.util.HashSet;

public final class CallLog {
    private static final ArrayList<String> entries = new ArrayList<>();
    private static final HashSet<String> failing = new HashSet<>();

    private CallLog() {}

    // Records "owner.member(arg, ...)"; throws when a test asked this member to fail.
    public static void record(String owner, String member, Object... args) {
        StringBuilder b = new StringBuilder(owner).append('.').append(member).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) b.append(", ");
            b.append(text(args[i]));
        }
        entries.add(b.append(')').toString());
        if (failing.contains(owner + "." + member))
            throw new RuntimeException("requested failure of " + owner + "." + member);
    }

    public static int size() { return entries.size(); }
    public static String get(int index) { return entries.get(index); }

    // Forgets the entries and every requested failure.
    public static void clear() {
        entries.clear();
        failing.clear();
    }

    // "android.content.Intent.setAction": later calls of that member throw a RuntimeException.
    public static void failOn(String ownerAndMember) { failing.add(ownerAndMember); }

    // The same text forms the native recording bridge uses: 7, 7L, true, "quoted", null.
    static String text(Object value) {
        if (value == null) return "null";
        if (value instanceof String) return quote((String) value);
        if (value instanceof Long) return value + "L";
        return value.toString();
    }

    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            switch (c) {
                case '"': b.append("\\\""); break;
                case '\\': b.append("\\\\"); break;
                case '\n': b.append("\\n"); break;
                case '\r': b.append("\\r"); break;
                case '\t': b.append("\\t"); break;
                default:
                    if (c < 0x20) b.append(String.format("\\x%02x", (int) c));
                    else b.append(c);
            }
        }
        return b.append('"').toString();
    }
}
