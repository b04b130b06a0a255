#include "VYN_internal.h"

#include "video/clipboard_internal.h"

void VYN_QuitClipboard(VideoDevice *)
{
    // Nothing is stored on the device yet.
}
