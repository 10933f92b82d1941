// Stand-in for an Android intent; every call is recorded with its values.
package android.content;

import android.os.Parcelable;
import qmtest.CallLog;

public class Intent implements Parcelable {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 0x00000001;
    public static final int FLAG_ACTIVITY_NEW_TASK = 0x10000000;

    private static final String NAME = "android.content.Intent";

    public Intent() { CallLog.record(NAME, "<init>"); }
    public Intent(String action) { CallLog.record(NAME, "<init>", action); }

    public Intent setAction(String action) { CallLog.record(NAME, "setAction", action); return this; }
    public Intent setType(String type) { CallLog.record(NAME, "setType", type); return this; }
    public Intent addFlags(int flags) { CallLog.record(NAME, "addFlags", flags); return this; }
    public Intent setFlags(int flags) { CallLog.record(NAME, "setFlags", flags); return this; }
    public Intent putExtra(String name, String value) { CallLog.record(NAME, "putExtra", name, value); return this; }
    public Intent putExtra(String name, CharSequence value) { CallLog.record(NAME, "putExtra", name, value); return this; }
    public Intent putExtra(String name, Parcelable value) { CallLog.record(NAME, "putExtra", name, value); return this; }
    public Intent putExtra(String name, int value) { CallLog.record(NAME, "putExtra", name, value); return this; }
    public Intent putExtra(String name, long value) { CallLog.record(NAME, "putExtra", name, value); return this; }
    public Intent putExtra(String name, boolean value) { CallLog.record(NAME, "putExtra", name, value); return this; }

    @Override
    public String toString() { return NAME; }
}
