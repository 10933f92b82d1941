// Stand-in marker for values an intent can carry.
package android.os;

public interface Parcelable {}
