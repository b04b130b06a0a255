package org.libvyn.test;

import java.util.ArrayList;
import java.util.List;

/** What the test application reports from its thread: readiness and the events it saw. */
public final class AppEvents {
    private static final List<Integer> seen = new ArrayList<>();
    private static boolean ready = false;

    private AppEvents() {
    }

    /** Called by the test application (through JNI) once its event loop runs. */
    public static synchronized void ready() {
        ready = true;
        AppEvents.class.notifyAll();
    }

    /** Called by the test application for every event it saw, in order. */
    public static synchronized void seen(int type) {
        seen.add(type);
        AppEvents.class.notifyAll();
    }

    public static synchronized void reset() {
        seen.clear();
        ready = false;
    }

    /** Waits (generously) until the application is ready; false when it never was. */
    public static synchronized boolean awaitReady() throws InterruptedException {
        long end = System.currentTimeMillis() + 60000;
        while (!ready && System.currentTimeMillis() < end) {
            AppEvents.class.wait(1000);
        }
        return ready;
    }

    /** Waits (generously) until `type` was seen; false when it never was. */
    public static synchronized boolean await(int type) throws InterruptedException {
        long end = System.currentTimeMillis() + 60000;
        while (!seen.contains(type) && System.currentTimeMillis() < end) {
            AppEvents.class.wait(1000);
        }
        return seen.contains(type);
    }

    /** The events seen, as hexadecimal codes separated by ','. */
    public static synchronized String list() {
        StringBuilder text = new StringBuilder();
        for (int type : seen) {
            if (text.length() > 0) {
                text.append(',');
            }
            text.append(Integer.toHexString(type));
        }
        return text.toString();
    }
}
