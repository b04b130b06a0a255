package org.libvyn.app;

import org.libvyn.test.Host;

/** Host stand-in for the controller manager. */
public class VYNControllerManager {
    public static native void nativeSetupJNI();
    public static native boolean onNativePadDown(int deviceId, int keycode, int scancode);
    public static native boolean onNativePadUp(int deviceId, int keycode, int scancode);
    public static native void onNativeJoy(int deviceId, int axis, float value);
    public static native void onNativeHat(int deviceId, int hatId, int x, int y);
    public static native void onNativeJoySensor(int deviceId, int sensor, long timestamp, float x, float y,
                                                float z);
    public static native void nativeAddJoystick(int deviceId, String name, String desc, int vendorId,
                                                int productId, int buttonMask, int nAxes, int axisMask,
                                                int nHats, boolean canRumble, boolean hasSensors,
                                                boolean hasRgbLed, boolean extra);
    public static native void nativeRemoveJoystick(int deviceId);
    public static native void nativeAddHaptic(int deviceId, String name);
    public static native void nativeRemoveHaptic(int deviceId);

    public static void pollInputDevices() { Host.record("pollInputDevices"); }
    public static void pollHapticDevices() { Host.record("pollHapticDevices"); }
    public static void joystickSetLED(int deviceId, int red, int green, int blue) {
        Host.record("joystickSetLED(" + deviceId + "," + red + "," + green + "," + blue + ")");
    }
    public static void joystickSetSensorsEnabled(int deviceId, boolean enabled) {
        Host.record("joystickSetSensorsEnabled(" + deviceId + "," + enabled + ")");
    }
    public static void hapticRun(int deviceId, float intensity, int length) {
        Host.record("hapticRun(" + deviceId + "," + intensity + "," + length + ")");
    }
    public static void hapticRumble(int deviceId, float low, float high, int length) {
        Host.record("hapticRumble(" + deviceId + "," + low + "," + high + "," + length + ")");
    }
    public static void hapticStop(int deviceId) { Host.record("hapticStop(" + deviceId + ")"); }
}
