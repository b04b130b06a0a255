package android.content;

import java.util.HashMap;
import java.util.Map;

/** Host stand-in: the sticky battery broadcast, with extras the test sets. */
public class Intent {
    private static final Map<String, Object> extras = new HashMap<>();
    private static boolean sticky = true;

    public static synchronized Intent sticky() {
        return sticky ? new Intent() : null;
    }

    public int getIntExtra(String name, int defaultValue) {
        synchronized (Intent.class) {
            Object value = extras.get(name);
            return value instanceof Integer ? (Integer) value : defaultValue;
        }
    }

    public boolean getBooleanExtra(String name, boolean defaultValue) {
        synchronized (Intent.class) {
            Object value = extras.get(name);
            return value instanceof Boolean ? (Boolean) value : defaultValue;
        }
    }

    /** Test control: the battery extras; a negative int leaves the extra out. */
    public static synchronized void setBattery(int plugged, int status, boolean present, int level, int scale) {
        extras.clear();
        putIfSet("plugged", plugged);
        putIfSet("status", status);
        extras.put("present", present);
        putIfSet("level", level);
        putIfSet("scale", scale);
    }

    /** Test control: whether registerReceiver answers with an intent at all. */
    public static synchronized void setSticky(boolean answer) {
        sticky = answer;
    }

    private static void putIfSet(String name, int value) {
        if (value >= 0) {
            extras.put(name, value);
        }
    }
}
