package android.view;

/** Host stand-in: an opaque handle for the native window code. */
public class Surface {
}
