// Stand-in for the Android context: only what the game calls.
package android.content;

import qmtest.CallLog;

public abstract class Context {
    public void startActivity(Intent intent) {
        CallLog.record(getClass().getName(), "startActivity", intent);
    }
}
