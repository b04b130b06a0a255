package org.libvyn.app;

import org.libvyn.test.Host;

/** Host stand-in for the audio manager. */
public class VYNAudioManager {
    public static native void nativeSetupJNI();
    public static native void nativeAddAudioDevice(boolean recording, String name, int deviceId);
    public static native void nativeRemoveAudioDevice(boolean recording, int deviceId);

    public static void registerAudioDeviceCallback() { Host.record("registerAudioDeviceCallback"); }
    public static void unregisterAudioDeviceCallback() { Host.record("unregisterAudioDeviceCallback"); }
    public static void audioSetThreadPriority(boolean recording, int deviceId) {
        Host.record("audioSetThreadPriority(" + recording + "," + deviceId + ")");
    }
}
