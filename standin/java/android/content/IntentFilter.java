package android.content;

/** Host stand-in: a filter for one action. */
public class IntentFilter {
    private final String action;

    public IntentFilter(String action) {
        this.action = action;
    }

    public final String getAction(int index) {
        return index == 0 ? action : null;
    }
}
