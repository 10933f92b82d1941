// Stand-in for an Android content address.
package android.net;

public abstract class Uri implements android.os.Parcelable {
    public static Uri parse(String text) {
        qmtest.CallLog.record("android.net.Uri", "parse", text);
        return new Text(text);
    }

    private static final class Text extends Uri {
        private final String text;
        Text(String text) { this.text = text; }
        @Override
        public String toString() { return text; }
    }
}
