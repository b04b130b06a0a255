package org.libvyn.test;

import org.libvyn.app.VYNActivity;
import org.libvyn.app.VYNAudioManager;
import org.libvyn.app.VYNControllerManager;

/**
 * Drives the library as an Android activity does: loads it, sets up the three host classes,
 * runs the test application on its own thread and plays the UI thread's lifecycle calls.
 * Arguments: the library's path, the test application's path. Exit status 0 on success.
 */
public final class Main {
    private Main() {
    }

    private static void check(boolean ok, String what) {
        if (!ok) {
            System.err.println("FAILED: " + what + " (events: " + AppEvents.list() + ")");
            System.exit(1);
        }
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        VYNActivity.nativeSetupJNI();
        VYNAudioManager.nativeSetupJNI();
        VYNControllerManager.nativeSetupJNI();
        check("3.4.16".equals(VYNActivity.nativeGetVersion()), "nativeGetVersion");

        Host.AppRunner app = Host.startApp(args[1], "VYN_TestLifecycle", new String[] { "lifecycle" });
        check(AppEvents.awaitReady(), "the application started its event loop");

        VYNActivity.nativePause();
        check(AppEvents.await(0x104), "DID_ENTER_BACKGROUND after nativePause");
        VYNActivity.nativeResume();
        check(AppEvents.await(0x106), "DID_ENTER_FOREGROUND after nativeResume");
        VYNActivity.nativeLowMemory();
        check(AppEvents.await(0x102), "LOW_MEMORY after nativeLowMemory");
        VYNActivity.onNativeLocaleChanged();
        check(AppEvents.await(0x107), "LOCALE_CHANGED wakes the waiting application");
        VYNActivity.nativeSendQuit();
        int result = app.finish();
        check(result == 0, "the application saw TERMINATING and QUIT and returned 0, got " + result);
        check(AppEvents.list().endsWith("101,100"), "TERMINATING, then QUIT");
        VYNActivity.nativeQuit();
        System.out.println("events: " + AppEvents.list());
        System.out.println("PASSED");
    }
}
