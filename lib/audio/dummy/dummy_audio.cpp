/*
 * Simulates devices with nothing but a delay, a scratch buffer and generated silence. DummyInit
 * sets only the entries this driver needs; the device layer's defaults stand in for the rest,
 * including device discovery. The wait and buffer calls rely on the state that a successful open
 * stored in device->hidden.
 */
#include "VYN_internal.h"

#include "audio/audio_internal.h"
#include "audio/audio_timescale.h"

// "dummy": discards playback and records silence, at the pace of real hardware.

namespace {

// Owned by device->hidden from the end of a successful open until DummyCloseHardware.
struct DummyAudioData {
    uint8_t *mixbuf; // playback devices only
    int wait_ms;
};

bool DummyOpenHardware(PhysicalAudioDevice *device)
{
    DummyAudioData *data = vyn::New<DummyAudioData>();
    if (!data) {
        return false;
    }
    data->mixbuf = nullptr;
    // Recording needs no buffer of its own, because DummyReadRecording writes straight into the
    // caller's.
    if (!device->recording) {
        data->mixbuf = static_cast<uint8_t *>(VYN_malloc(static_cast<size_t>(device->buffer_size)));
        if (!data->mixbuf) {
            vyn::Delete(data);
            return false;
        }
    }
    data->wait_ms = TimerAudioWaitMS(device, "VYN_AUDIO_DUMMY_TIMESCALE");
    // Published last, so a failed open frees its own state and leaves nothing for
    // DummyCloseHardware to release.
    device->hidden = data;
    return true;
}

bool DummyWait(PhysicalAudioDevice *device)
{
    const DummyAudioData *data = static_cast<const DummyAudioData *>(device->hidden);
    VYN_Delay(static_cast<uint32_t>(data->wait_ms));
    return true;
}

uint8_t *DummyGetPlaybackBuffer(PhysicalAudioDevice *device, int *)
{
    return static_cast<DummyAudioData *>(device->hidden)->mixbuf;
}

// Reports a full buffer each time; the pace comes from DummyWait, not from this call.
int DummyReadRecording(PhysicalAudioDevice *device, void *buffer, int buflen)
{
    VYN_memset(buffer, device->silence_value, static_cast<size_t>(buflen));
    return buflen;
}

void DummyCloseHardware(PhysicalAudioDevice *device)
{
    DummyAudioData *data = static_cast<DummyAudioData *>(device->hidden);
    if (data) {
        VYN_free(data->mixbuf);
        vyn::Delete(data);
        device->hidden = nullptr;
    }
}

// PlayBuffer stays unset, as the samples written to the mix buffer need no further handling.
bool DummyInit(AudioDriverImpl *impl)
{
    impl->OpenHardware = DummyOpenHardware;
    impl->WaitForPlayback = DummyWait;
    impl->GetPlaybackBuffer = DummyGetPlaybackBuffer;
    impl->WaitForRecording = DummyWait;
    impl->ReadRecording = DummyReadRecording;
    impl->CloseHardware = DummyCloseHardware;
    impl->HasRecording = true;
    return true;
}

} // namespace

const AudioBootstrap DUMMYAUDIO_bootstrap = { "dummy", "VYN dummy audio driver", DummyInit, true };
