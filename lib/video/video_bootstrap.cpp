// The table of video drivers and the driver queries.
#include "VYN_internal.h"

#include "video/video_internal.h"

extern const VideoBootstrap Android_bootstrap;
extern const VideoBootstrap OFFSCREEN_bootstrap;
extern const VideoBootstrap DUMMY_bootstrap;

namespace {

// Fallback order; the test slot stays empty outside test programs.
const VideoBootstrap *g_bootstraps[] = {
    &Android_bootstrap,
    &OFFSCREEN_bootstrap,
    &DUMMY_bootstrap,
    nullptr, // test bootstrap
    nullptr,
};
// The test entry sits just before the terminator, so leaving it null ends the list there and
// filling it adds a driver that is tried last. The index has to move when a driver is added to the
// table above.
constexpr int kTestSlot = 3;

int g_num_drivers = 0; // cached count of distinct names, 0 = not computed

} // namespace

const VideoBootstrap *const *VYN_GetVideoBootstraps(void)
{
    return g_bootstraps;
}

void VYN_SetVideoTestBootstrap(const VideoBootstrap *bootstrap)
{
    // The pointer itself is stored, so the bootstrap must stay alive while it is in the table.
    // Null empties the slot again.
    g_bootstraps[kTestSlot] = bootstrap;
    // The new entry may change the number of distinct names, so the next query counts again.
    g_num_drivers = 0;
}

bool VYN_VideoDriverRequested(const char *name)
{
    // A substring test, so the name is found anywhere in a list such as "foo,offscreen".
    const char *hint = VYN_GetHint(VYN_HINT_VIDEO_DRIVER);
    // Case-blind so that "OFFSCREEN" selects the driver it names in the list too.
    return hint && VYN_strcasestr(hint, name) != nullptr;
}

VideoDevice *VYN_AllocateVideoDevice(void)
{
    return vyn::New<VideoDevice>();
}

void VYN_FreeVideoDevice(VideoDevice *device)
{
    vyn::Delete(device);
}

int VYN_GetNumVideoDrivers(void)
{
    if (g_num_drivers == 0) {
        int count = 0;
        for (int i = 0; g_bootstraps[i]; ++i) {
            bool duplicate = false;
            // Bootstraps may share a name, and only the first one counts: the names A, B, A give
            // 2.
            for (int j = 0; j < i; ++j) {
                if (VYN_strcmp(g_bootstraps[i]->name, g_bootstraps[j]->name) == 0) {
                    duplicate = true;
                    break;
                }
            }
            if (!duplicate) {
                ++count;
            }
        }
        g_num_drivers = count;
    }
    return g_num_drivers;
}

const char *VYN_GetVideoDriver(int index)
{
    if (index < 0 || index >= VYN_GetNumVideoDrivers()) {
        VYN_SetInvalidParamError("index");
        return nullptr;
    }
    // The index counts distinct names.
    int seen = 0;
    // Repeats the first-occurrence test of VYN_GetNumVideoDrivers so that the indexes agree with
    // its count. With the names A, B, A, C, index 2 is C, because the second A is passed over
    // without raising seen.
    for (int i = 0; g_bootstraps[i]; ++i) {
        bool duplicate = false;
        for (int j = 0; j < i; ++j) {
            if (VYN_strcmp(g_bootstraps[i]->name, g_bootstraps[j]->name) == 0) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) {
            continue;
        }
        if (seen == index) {
            return g_bootstraps[i]->name;
        }
        ++seen;
    }
    return nullptr;
}

const char *VYN_GetCurrentVideoDriver(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    // Points at the name of the bootstrap that VYN_VideoInit chose.
    return device->name;
}
