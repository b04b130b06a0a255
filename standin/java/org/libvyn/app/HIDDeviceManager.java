package org.libvyn.app;

import org.libvyn.test.Host;

/** Host stand-in for the HID manager: instance natives and the callback object's methods. */
public class HIDDeviceManager {
    public native void HIDDeviceRegisterCallback();
    public native void HIDDeviceReleaseCallback();
    public native void HIDDeviceConnected(int deviceId, String identifier, int vendorId, int productId,
                                          String serialNumber, int releaseNumber, String manufacturerString,
                                          String productString, int interfaceNumber, int interfaceClass,
                                          int interfaceSubclass, int interfaceProtocol, boolean bluetooth,
                                          int reportIdPrefix);
    public native void HIDDeviceOpenPending(int deviceId);
    public native void HIDDeviceOpenResult(int deviceId, boolean opened);
    public native void HIDDeviceDisconnected(int deviceId);
    public native void HIDDeviceInputReport(int deviceId, byte[] report);
    public native void HIDDeviceReportResponse(int deviceId, byte[] report);

    public boolean initialize(boolean usb, boolean bluetooth) {
        Host.record("initialize(" + usb + "," + bluetooth + ")");
        return true;
    }
    public boolean openDevice(int deviceId) { Host.record("openDevice(" + deviceId + ")"); return true; }
    public int writeReport(int deviceId, byte[] report, boolean feature) {
        Host.record("writeReport(" + deviceId + "," + report.length + "," + feature + ")");
        return report.length;
    }
    public boolean readReport(int deviceId, byte[] report, boolean feature) {
        Host.record("readReport(" + deviceId + "," + report.length + "," + feature + ")");
        return true;
    }
    public void closeDevice(int deviceId) { Host.record("closeDevice(" + deviceId + ")"); }
}
