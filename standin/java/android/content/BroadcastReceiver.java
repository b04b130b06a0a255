package android.content;

/** Host stand-in: the library only passes null for it. */
public abstract class BroadcastReceiver {
}
