/*
 * Registers one playback and one recording device whose samples move through files, with a fixed
 * delay per buffer standing in for the hardware clock. DiskInit fills the driver table, and the
 * core reaches the other functions through it. Opening creates a DiskAudioData in device->hidden,
 * which the wait, play and read calls then use without a check, so they need a successful open
 * first. Closing undoes a complete or a partial open and clears the pointer.
 */
#include "VYN_internal.h"

#include "audio/audio_internal.h"
#include "audio/audio_timescale.h"

// "disk": playback goes to a raw file (interleaved samples in the device format, no header)
// and a raw file plays back as recording, then silence. A debugging aid chosen only by
// name: the output file, from the hint or its environment variable, is truncated.

namespace {

// Per-device state owned by device->hidden, created in DiskOpenHardware and released in
// DiskCloseHardware.
struct DiskAudioData {
    VYN_IOStream *io; // null once a recording input ran out
    int wait_ms;
    uint8_t *mixbuf; // playback devices only
};

// The handles 1 and 2 only have to be non-null and distinct; no function of this driver
// dereferences them.
void DiskFindDevices(PhysicalAudioDevice **default_playback, PhysicalAudioDevice **default_recording)
{
    *default_playback = RegisterPhysicalDevice(false, "System audio playback device", nullptr,
                                               reinterpret_cast<void *>(uintptr_t(1)));
    *default_recording = RegisterPhysicalDevice(true, "System audio recording device", nullptr,
                                                reinterpret_cast<void *>(uintptr_t(2)));
}

// A failure after device->hidden is set returns without local cleanup and leaves the state for
// DiskCloseHardware.
bool DiskOpenHardware(PhysicalAudioDevice *device)
{
    const bool recording = device->recording;
    DiskAudioData *data = vyn::New<DiskAudioData>();
    if (!data) {
        return false;
    }
    // Both pointers are cleared before the state is published, because DiskCloseHardware tests or
    // frees them after a partial open.
    data->io = nullptr;
    data->mixbuf = nullptr;
    device->hidden = data;

    // The direction selects the hint as well as the fallback name below, which is relative and so
    // lands in the current directory.
    const char *file = VYN_GetHint(recording ? "VYN_AUDIO_DISK_INPUT_FILE" : "VYN_AUDIO_DISK_OUTPUT_FILE");
    if (!file) {
        file = recording ? "vynaudio-in.raw" : "vynaudio.raw";
    }
    data->io = VYN_IOFromFile(file, recording ? "rb" : "wb");
    if (!data->io) {
        return false; // CloseHardware frees the rest
    }
    // Computed once per open, so a later change of the timescale setting does not affect a device
    // that is already open.
    data->wait_ms = TimerAudioWaitMS(device, "VYN_AUDIO_DISK_TIMESCALE");
    if (!recording) {
        data->mixbuf = static_cast<uint8_t *>(VYN_malloc(static_cast<size_t>(device->buffer_size)));
        if (!data->mixbuf) {
            return false;
        }
        // Starts the buffer as silence in the device format, so unwritten parts hold no stray heap
        // bytes.
        VYN_memset(data->mixbuf, device->silence_value, static_cast<size_t>(device->buffer_size));
    }

    // Shortens the name for the log only: VYN_AUDIO_S16LE would be shown as S16LE, while a name
    // without the prefix is shown whole.
    const char *format_name = VYN_GetAudioFormatName(device->spec.format);
    const char *prefix = "VYN_AUDIO_";
    const size_t prefix_len = VYN_strlen(prefix);
    if (VYN_strncmp(format_name, prefix, prefix_len) == 0) {
        format_name += prefix_len;
    }
    VYN_LogCritical(VYN_LOG_CATEGORY_AUDIO, "You are using the VYN disk i/o audio driver!");
    VYN_LogCritical(VYN_LOG_CATEGORY_AUDIO, " %s file [%s], format=%s channels=%d freq=%d.",
                    recording ? "Reading from" : "Writing to", file, format_name, device->spec.channels,
                    device->spec.freq);
    return true;
}

// Serves both directions, since playback and recording are paced by the same kind of delay.
bool DiskWait(PhysicalAudioDevice *device)
{
    const DiskAudioData *data = static_cast<const DiskAudioData *>(device->hidden);
    VYN_Delay(static_cast<uint32_t>(data->wait_ms));
    return true;
}

// A short write counts as failure, so a full disk is reported to the caller instead of silently
// losing samples.
bool DiskPlayBuffer(PhysicalAudioDevice *device, const uint8_t *buffer, int buflen)
{
    DiskAudioData *data = static_cast<DiskAudioData *>(device->hidden);
    const size_t written = VYN_WriteIO(data->io, buffer, static_cast<size_t>(buflen));
    return written == static_cast<size_t>(buflen);
}

// The size argument is left untouched, as the buffer has exactly the device->buffer_size bytes
// allocated at open.
uint8_t *DiskGetPlaybackBuffer(PhysicalAudioDevice *device, int *)
{
    return static_cast<DiskAudioData *>(device->hidden)->mixbuf;
}

// Returns buflen in every case, so the end of the input never looks like an error. With 4096 bytes
// asked for and 1000 left, it reads 1000, closes the file and fills the other 3096 with silence.
int DiskReadRecording(PhysicalAudioDevice *device, void *buffer, int buflen)
{
    DiskAudioData *data = static_cast<DiskAudioData *>(device->hidden);
    size_t got = 0;
    if (data->io) {
        got = VYN_ReadIO(data->io, buffer, static_cast<size_t>(buflen));
        if (got < static_cast<size_t>(buflen)) {
            // The input is used up: silence from here on.
            VYN_CloseIO(data->io);
            data->io = nullptr;
        }
    }
    // Also covers a file that ended earlier: got is then 0 and the whole buffer becomes silence.
    if (got < static_cast<size_t>(buflen)) {
        VYN_memset(static_cast<uint8_t *>(buffer) + got, device->silence_value, static_cast<size_t>(buflen) - got);
    }
    return buflen;
}

// Discarding consumes nothing, so the file position stays where it is and the next read continues
// from there.
void DiskDiscardRecording(PhysicalAudioDevice *) {}

// Accepts a device whose open failed at any step, and a second call finds hidden null and does
// nothing.
void DiskCloseHardware(PhysicalAudioDevice *device)
{
    DiskAudioData *data = static_cast<DiskAudioData *>(device->hidden);
    if (data) {
        if (data->io) {
            VYN_CloseIO(data->io);
        }
        VYN_free(data->mixbuf);
        vyn::Delete(data);
        device->hidden = nullptr;
    }
}

bool DiskInit(AudioDriverImpl *impl)
{
    impl->FindDevices = DiskFindDevices;
    impl->OpenHardware = DiskOpenHardware;
    impl->WaitForPlayback = DiskWait;
    impl->WaitForRecording = DiskWait;
    impl->PlayBuffer = DiskPlayBuffer;
    impl->GetPlaybackBuffer = DiskGetPlaybackBuffer;
    impl->ReadRecording = DiskReadRecording;
    impl->DiscardRecording = DiskDiscardRecording;
    impl->CloseHardware = DiskCloseHardware;
    impl->HasRecording = true;
    return true;
}

} // namespace

const AudioBootstrap DISKAUDIO_bootstrap = { "disk", "direct-to-disk audio", DiskInit, true };
