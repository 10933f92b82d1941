// Stand-in for the support library's file provider: turns a file into a content address under
// the given authority, refusing what the real one refuses outright.
package android.support.v4.content;

import android.content.Context;
import android.net.Uri;
import java.io.File;
import qmtest.CallLog;

public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) {
        CallLog.record("android.support.v4.content.FileProvider", "getUriForFile", context, authority, file);
        if (context == null || authority == null || file == null)
            throw new IllegalArgumentException("getUriForFile needs a context, an authority and a file");
        return new UriOf("content://" + authority + "/files/" + file.getName());
    }

    private static final class UriOf extends Uri {
        private final String text;
        UriOf(String text) { this.text = text; }
        @Override
        public String toString() { return text; }
    }
}
