package org.libvyn.test;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;
import org.libvyn.app.VYNActivity;

/** Shared test controls of the host stand-ins: the log of calls the library made into Java. */
public final class Host {
    private static final List<String> calls = new ArrayList<>();

    private Host() {
    }

    public static synchronized void record(String call) {
        calls.add(call);
    }

    public static synchronized void clear() {
        calls.clear();
    }

    /** Every recorded call, one a line, in order. */
    public static synchronized String calls() {
        return String.join("\n", calls);
    }

    /** How many recorded calls start with `prefix`. */
    public static synchronized int count(String prefix) {
        int n = 0;
        for (String call : calls) {
            if (call.startsWith(prefix)) {
                ++n;
            }
        }
        return n;
    }

    /**
     * Calls every native method of the class once with zero/null/false arguments (an
     * instance of the class for instance natives) and returns how many there are; a native
     * the library did not register throws UnsatisfiedLinkError.
     */
    public static int callEveryNative(String className, String[] skip) throws Exception {
        Class<?> cls = Class.forName(className);
        Object instance = null;
        int count = 0;
        for (Method method : cls.getDeclaredMethods()) {
            if (!Modifier.isNative(method.getModifiers())) {
                continue;
            }
            ++count;
            boolean skipped = false;
            for (String name : skip) {
                skipped |= name.equals(method.getName());
            }
            if (skipped) {
                continue;
            }
            Class<?>[] types = method.getParameterTypes();
            Object[] values = new Object[types.length];
            for (int i = 0; i < types.length; ++i) {
                if (types[i] == int.class) values[i] = 0;
                else if (types[i] == long.class) values[i] = 0L;
                else if (types[i] == float.class) values[i] = 0.0f;
                else if (types[i] == boolean.class) values[i] = false;
                else if (types[i] == char.class) values[i] = 'a';
                else values[i] = null;
            }
            if (!Modifier.isStatic(method.getModifiers()) && instance == null) {
                instance = cls.getDeclaredConstructor().newInstance();
            }
            try {
                method.invoke(Modifier.isStatic(method.getModifiers()) ? null : instance, values);
            } catch (java.lang.reflect.InvocationTargetException e) {
                throw new IllegalStateException(method.getName() + ": " + e.getCause(), e.getCause());
            }
        }
        return count;
    }

    /** Runs the application entry on a new Java thread, as the host's application thread. */
    public static final class AppRunner extends Thread {
        private final String library;
        private final String function;
        private final Object arguments;
        private volatile int result = Integer.MIN_VALUE;

        public AppRunner(String library, String function, Object arguments) {
            super("VYNThread");
            this.library = library;
            this.function = function;
            this.arguments = arguments;
        }

        @Override
        public void run() {
            VYNActivity.nativeInitMainThread();
            result = VYNActivity.nativeRunMain(library, function, arguments);
            VYNActivity.nativeCleanupMainThread();
        }

        /** Waits for the entry to return and gives its result. */
        public int finish() throws InterruptedException {
            join();
            return result;
        }
    }

    public static AppRunner startApp(String library, String function, Object arguments) {
        AppRunner runner = new AppRunner(library, function, arguments);
        runner.start();
        return runner;
    }

    /** Answers a permission request from a Java thread of its own, as the UI thread would. */
    public static String answerPermissionOnThread(int code, boolean granted) throws InterruptedException {
        final String[] name = new String[1];
        Thread ui = new Thread(() -> {
            name[0] = Thread.currentThread().getName();
            VYNActivity.nativePermissionResult(code, granted);
        }, "answer-" + code);
        ui.start();
        ui.join();
        return name[0];
    }

    /** Native calls from a Java thread of its own; `what` names the native. */
    public static void onThread(String what, int times) throws InterruptedException {
        Thread t = new Thread(() -> {
            for (int i = 0; i < times; ++i) {
                switch (what) {
                case "pause": VYNActivity.nativePause(); break;
                case "resume": VYNActivity.nativeResume(); break;
                case "lowMemory": VYNActivity.nativeLowMemory(); break;
                case "sendQuit": VYNActivity.nativeSendQuit(); break;
                case "locale": VYNActivity.onNativeLocaleChanged(); break;
                default: throw new IllegalArgumentException(what);
                }
            }
        }, "host-" + what);
        t.start();
        t.join();
    }
}
