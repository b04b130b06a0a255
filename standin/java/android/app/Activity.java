package android.app;

import android.content.BroadcastReceiver;
import android.content.Intent;
import android.content.IntentFilter;
import android.content.res.AssetManager;
import java.io.File;
import org.libvyn.test.Host;

/** Host stand-in for the Android activity: only what the library calls on it. */
public class Activity {
    private static String packageName = "org.libvyn.standin";
    private static int packageNameRequests = 0;
    private static File filesDir = new File(System.getProperty("java.io.tmpdir"), "vyn-files");
    private static File externalFilesDir = new File("vyn-external");
    private static File cacheDir = new File("vyn-cache");
    private static final AssetManager assets = new AssetManager();

    public String getPackageName() {
        synchronized (Activity.class) {
            ++packageNameRequests;
            return packageName;
        }
    }

    public File getFilesDir() {
        Host.record("getFilesDir");
        synchronized (Activity.class) {
            return filesDir;
        }
    }

    public File getExternalFilesDir(String type) {
        Host.record("getExternalFilesDir(" + type + ")");
        synchronized (Activity.class) {
            return externalFilesDir;
        }
    }

    public File getCacheDir() {
        Host.record("getCacheDir");
        synchronized (Activity.class) {
            return cacheDir;
        }
    }

    public AssetManager getAssets() {
        return assets;
    }

    public String getPackageResourcePath() {
        return "/data/app/org.libvyn.standin/base.apk";
    }

    public Intent registerReceiver(BroadcastReceiver receiver, IntentFilter filter) {
        Host.record("registerReceiver(" + receiver + "," + filter.getAction(0) + ")");
        return Intent.sticky();
    }

    /** Test control: the answer of getPackageName, may be null. */
    public static synchronized void setPackageName(String name) {
        packageName = name;
    }

    /** Test control: how often getPackageName was asked. */
    public static synchronized int getPackageNameRequests() {
        return packageNameRequests;
    }

    /** Test control: the directories answered (each may be null). */
    public static synchronized void setDirectories(String files, String external, String cache) {
        filesDir = files == null ? null : new File(files);
        externalFilesDir = external == null ? null : new File(external);
        cacheDir = cache == null ? null : new File(cache);
    }
}
