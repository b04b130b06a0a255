package android.os;

/** Host stand-in: the external storage state, set by the test. */
public class Environment {
    private static String state = "mounted";
    private static int requests = 0;

    public static synchronized String getExternalStorageState() {
        ++requests;
        return state;
    }

    public static synchronized void setExternalStorageState(String value) {
        state = value;
    }

    public static synchronized int getRequests() {
        return requests;
    }
}
