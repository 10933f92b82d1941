// A class whose static initialiser throws, as a misconfigured plugin might.
package qmtest;

public final class BrokenInit {
    public static int VALUE = compute();

    private BrokenInit() {}

    private static int compute() { throw new IllegalStateException("broken static initialiser"); }
}
