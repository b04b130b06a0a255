package org.libvyn.app;

/** Host stand-in for the input connection: its two natives. */
public class VYNInputConnection {
    public native void nativeCommitText(String text, int newCursorPosition);
    public native void nativeGenerateScancodeForUnichar(char c);
}
