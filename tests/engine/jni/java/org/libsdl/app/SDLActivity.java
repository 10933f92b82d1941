// Stand-in for SDL's activity, the one that hosts the game on Android: it holds the current
// activity in mSingleton and hands it out through getContext().
package org.libsdl.app;

import android.content.Context;

public class SDLActivity extends android.app.Activity {
    protected static SDLActivity mSingleton = new SDLActivity();

    public static Context getContext() { return mSingleton; }
}
