package org.libvyn.app;

import android.app.Activity;
import android.view.Surface;
import org.libvyn.test.Host;

/**
 * Host stand-in for the application's activity class: every native the library registers
 * and every static method it calls. Each method records its call in Host and answers what the
 * test set.
 */
public class VYNActivity extends Activity {
    // ---- natives, in the library's table order
    public static native String nativeGetVersion();
    public static native void nativeSetupJNI();
    public static native void nativeInitMainThread();
    public static native void nativeCleanupMainThread();
    public static native int nativeRunMain(String library, String function, Object arguments);
    public static native void onNativeDropFile(String filename);
    public static native void nativeSetScreenResolution(int surfaceWidth, int surfaceHeight, int deviceWidth,
                                                        int deviceHeight, float density, float rate);
    public static native void onNativeResize();
    public static native void onNativeSurfaceCreated();
    public static native void onNativeSurfaceChanged();
    public static native void onNativeSurfaceDestroyed();
    public static native void onNativeScreenKeyboardShown();
    public static native void onNativeScreenKeyboardHidden();
    public static native void onNativeKeyDown(int keycode);
    public static native void onNativeKeyUp(int keycode);
    public static native boolean onNativeSoftReturnKey();
    public static native void onNativeKeyboardFocusLost();
    public static native void onNativeTouch(int touchDevId, int pointerFingerId, int action, float x, float y,
                                            float p);
    public static native void onNativePinchStart();
    public static native void onNativePinchUpdate(float scale);
    public static native void onNativePinchEnd();
    public static native void onNativeMouse(int button, int action, float x, float y, boolean relative);
    public static native void onNativePen(int penId, int device, int button, int action, float x, float y,
                                          float p);
    public static native void onNativeAccel(float x, float y, float z);
    public static native void onNativeClipboardChanged();
    public static native void nativeLowMemory();
    public static native void onNativeLocaleChanged();
    public static native void onNativeDarkModeChanged(boolean enabled);
    public static native void nativeSendQuit();
    public static native void nativeQuit();
    public static native void nativePause();
    public static native void nativeResume();
    public static native void nativeFocusChanged(boolean hasFocus);
    public static native String nativeGetHint(String name);
    public static native boolean nativeGetHintBoolean(String name, boolean defaultValue);
    public static native void nativeSetenv(String name, String value);
    public static native void nativeSetNaturalOrientation(int orientation);
    public static native void onNativeRotationChanged(int rotation);
    public static native void onNativeInsetsChanged(int left, int right, int top, int bottom);
    public static native void nativeAddTouch(int touchId, String name);
    public static native void nativePermissionResult(int requestCode, boolean result);
    public static native boolean nativeAllowRecreateActivity();
    public static native int nativeCheckVYNThreadCounter();
    public static native void onNativeFileDialog(int requestCode, String[] filelist, int filter);

    // ---- answers set by the test
    public static final int CONTEXT_ACTIVITY = 0;
    public static final int CONTEXT_NULL = 1;
    public static final int CONTEXT_THROW = 2;
    public static final int CONTEXT_THROW_NO_MESSAGE = 3;

    private static int contextMode = CONTEXT_ACTIVITY;
    private static final VYNActivity activity = new VYNActivity();
    private static boolean tablet, androidTV, chromebook, dexMode;
    private static boolean answer = true;
    private static String preferredLocales = null;
    private static String[][] manifestEnvironment = {};
    private static int manifestRequests = 0;
    private static int messageboxAnswer = 0;
    private static long surfaceHandle = 0;
    private static int customCursorAnswer = 1;
    private static int[] lastCursorColors = null;
    private static boolean relativeMouseSupported = true;
    private static boolean minimizeOnFocusLoss = false;

    private static synchronized boolean record(String call) {
        Host.record(call);
        return answer;
    }

    // ---- static methods the library calls
    public static Activity getContext() {
        int mode;
        synchronized (VYNActivity.class) {
            mode = contextMode;
        }
        Host.record("getContext");
        switch (mode) {
        case CONTEXT_NULL: return null;
        case CONTEXT_THROW: throw new IllegalStateException("boom");
        case CONTEXT_THROW_NO_MESSAGE: throw new IllegalStateException();
        default: return activity;
        }
    }

    public static Surface getNativeSurface() {
        long handle;
        synchronized (VYNActivity.class) {
            handle = surfaceHandle;
        }
        Host.record("getNativeSurface");
        return handle == 0 ? null : new Surface(handle);
    }

    public static boolean getManifestEnvironmentVariables() {
        String[][] pairs;
        synchronized (VYNActivity.class) {
            ++manifestRequests;
            pairs = manifestEnvironment;
        }
        for (String[] entry : pairs) {
            nativeSetenv(entry[0], entry[1]);
        }
        return true;
    }

    public static void initTouch() { Host.record("initTouch"); }
    public static synchronized boolean isTablet() { Host.record("isTablet"); return tablet; }
    public static synchronized boolean isAndroidTV() { Host.record("isAndroidTV"); return androidTV; }
    public static synchronized boolean isChromebook() { Host.record("isChromebook"); return chromebook; }
    public static synchronized boolean isDeXMode() { Host.record("isDeXMode"); return dexMode; }
    public static boolean shouldMinimizeOnFocusLoss() {
        boolean minimize;
        synchronized (VYNActivity.class) {
            minimize = minimizeOnFocusLoss;
        }
        Host.record("shouldMinimizeOnFocusLoss");
        return minimize;
    }
    public static boolean supportsRelativeMouse() {
        boolean supported;
        synchronized (VYNActivity.class) {
            supported = relativeMouseSupported;
        }
        Host.record("supportsRelativeMouse");
        return supported;
    }
    public static boolean clipboardHasText() { return record("clipboardHasText"); }
    public static String clipboardGetText() { Host.record("clipboardGetText"); return null; }
    public static void clipboardSetText(String text) { Host.record("clipboardSetText(" + text + ")"); }
    public static int createCustomCursor(int[] colors, int width, int height, int hotX, int hotY) {
        Host.record("createCustomCursor(" + colors.length + "," + width + "," + height + "," + hotX + "," + hotY + ")");
        synchronized (VYNActivity.class) {
            lastCursorColors = colors.clone();
            return customCursorAnswer;
        }
    }
    public static void destroyCustomCursor(int cursorID) { Host.record("destroyCustomCursor(" + cursorID + ")"); }
    public static boolean setCustomCursor(int cursorID) { return record("setCustomCursor(" + cursorID + ")"); }
    public static boolean setSystemCursor(int cursorID) { return record("setSystemCursor(" + cursorID + ")"); }
    public static boolean setRelativeMouseEnabled(boolean enabled) {
        return record("setRelativeMouseEnabled(" + enabled + ")");
    }
    public static boolean setActivityTitle(String title) { return record("setActivityTitle(" + title + ")"); }
    public static void setWindowStyle(boolean fullscreen) { Host.record("setWindowStyle(" + fullscreen + ")"); }
    public static void setOrientation(int w, int h, boolean resizable, String hint) {
        Host.record("setOrientation(" + w + "," + h + "," + resizable + "," + hint + ")");
    }
    public static void minimizeWindow() { Host.record("minimizeWindow"); }
    public static void manualBackButton() { Host.record("manualBackButton"); }
    public static boolean showTextInput(int inputType, int x, int y, int w, int h) {
        return record("showTextInput(" + inputType + "," + x + "," + y + "," + w + "," + h + ")");
    }
    public static boolean sendMessage(int command, int param) {
        return record("sendMessage(" + command + "," + param + ")");
    }
    public static boolean showToast(String message, int duration, int gravity, int xOffset, int yOffset) {
        return record("showToast(" + message + "," + duration + "," + gravity + "," + xOffset + "," + yOffset + ")");
    }
    public static boolean openURL(String url) { return record("openURL(" + url + ")"); }
    public static void requestPermission(String permission, int requestCode) {
        Host.record("requestPermission(" + permission + "," + requestCode + ")");
        if (permission.equals("throw")) {
            throw new SecurityException("refused");
        }
    }
    public static boolean showFileDialog(String[] filters, boolean allowMultiple, boolean forWrite,
                                         int requestCode) {
        String list = filters == null ? "null" : "[" + String.join("|", filters) + "]";
        return record("showFileDialog(" + list + "," + allowMultiple + "," + forWrite + "," + requestCode + ")");
    }
    public static int openFileDescriptor(String uri, String mode) {
        Host.record("openFileDescriptor(" + uri + "," + mode + ")");
        return -1;
    }
    public static synchronized String getPreferredLocales() {
        Host.record("getPreferredLocales");
        return preferredLocales;
    }

    /** Instance method of the context the message-box code looks up per call. */
    public int messageboxShowMessageBox(int flags, String title, String message, int[] buttonFlags,
                                        int[] buttonIds, String[] buttonTexts, int[] colors) {
        Host.record("messageboxShowMessageBox(" + flags + "," + title + "," + message + ")");
        Host.record("messageboxArrays(" + java.util.Arrays.toString(buttonFlags) + ","
                    + java.util.Arrays.toString(buttonIds) + "," + java.util.Arrays.toString(buttonTexts) + ","
                    + (colors == null ? "null" : hexList(colors)) + ")");
        synchronized (VYNActivity.class) {
            return messageboxAnswer;
        }
    }

    private static String hexList(int[] values) {
        StringBuilder text = new StringBuilder("[");
        for (int i = 0; i < values.length; ++i) {
            text.append(i == 0 ? "" : ",").append(String.format("%08X", values[i]));
        }
        return text.append("]").toString();
    }

    // ---- test controls
    public static synchronized void setDevice(boolean isTablet, boolean isTV) {
        tablet = isTablet;
        androidTV = isTV;
    }
    public static synchronized void setDeviceKinds(boolean isChromebook, boolean isDeX) {
        chromebook = isChromebook;
        dexMode = isDeX;
    }
    public static synchronized void setContextMode(int mode) { contextMode = mode; }
    public static synchronized void setHasContext(boolean hasContext) {
        contextMode = hasContext ? CONTEXT_ACTIVITY : CONTEXT_NULL;
    }
    public static synchronized Activity activityObject() { return activity; }
    /** The boolean answer of the service methods (toast, message, URL, file dialog, ...). */
    public static synchronized void setAnswer(boolean value) { answer = value; }
    public static synchronized void setPreferredLocales(String value) { preferredLocales = value; }
    public static synchronized void setManifestEnvironment(String[][] pairs) { manifestEnvironment = pairs; }
    public static synchronized int getManifestRequests() { return manifestRequests; }
    /** The native window getNativeSurface hands out (0: no surface, null is returned). */
    public static synchronized void setSurfaceHandle(long handle) { surfaceHandle = handle; }
    /** What createCustomCursor answers (0: refused). */
    public static synchronized void setCustomCursorAnswer(int id) { customCursorAnswer = id; }
    /** The pixels of the last createCustomCursor call, or null. */
    public static synchronized int[] getLastCursorColors() { return lastCursorColors; }
    public static synchronized void setRelativeMouseSupported(boolean supported) { relativeMouseSupported = supported; }
    /** What shouldMinimizeOnFocusLoss answers (false at start, as on a phone). */
    public static synchronized void setMinimizeOnFocusLoss(boolean minimize) { minimizeOnFocusLoss = minimize; }
    /** The button ID messageboxShowMessageBox answers. */
    public static synchronized void setMessageboxAnswer(int id) { messageboxAnswer = id; }
}
