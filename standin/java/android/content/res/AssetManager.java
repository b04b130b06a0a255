package android.content.res;

/** Host stand-in: an opaque handle the native asset code converts. */
public class AssetManager {
}
