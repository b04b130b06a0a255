package android.view;

/** Host stand-in: the handle of the native window behind it (read by ANativeWindow_fromSurface). */
public class Surface {
    public final long nativeHandle;

    public Surface(long nativeHandle) {
        this.nativeHandle = nativeHandle;
    }
}
