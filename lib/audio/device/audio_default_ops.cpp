#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"
#include "audio/device/device_internal.h"

// What the core puts in place of the operations a driver leaves empty, and the operations
// a lost device runs on: real-time pace, no hardware.

namespace {

void DefaultFindDevices(PhysicalAudioDevice **default_playback, PhysicalAudioDevice **default_recording)
{
    *default_playback = RegisterPhysicalDevice(false, "System audio playback device", nullptr,
                                               reinterpret_cast<void *>(uintptr_t(1)));
    // Without recording support the caller's *default_recording stays as it was. The handles 1 and
    // 2 are plain numbers, not addresses, and must not be dereferenced.
    if (g_audio.impl.HasRecording) {
        *default_recording = RegisterPhysicalDevice(true, "System audio recording device", nullptr,
                                                    reinterpret_cast<void *>(uintptr_t(2)));
    }
}

// The failure makes OpenPhysicalDevice close the device again and report the open as failed.
bool DefaultOpenHardware(PhysicalAudioDevice *)
{
    return VYN_SetUnsupportedError();
}

void DefaultThreadStart(PhysicalAudioDevice *device)
{
    VYN_SetCurrentThreadPriority(device->recording ? VYN_THREAD_PRIORITY_HIGH : VYN_THREAD_PRIORITY_TIME_CRITICAL);
}

void DefaultNothing(PhysicalAudioDevice *) {}
void DefaultShutdownNothing(void) {}

bool DefaultWait(PhysicalAudioDevice *)
{
    return true;
}

bool DefaultPlayBuffer(PhysicalAudioDevice *, const uint8_t *, int)
{
    return true;
}

uint8_t *DefaultGetPlaybackBuffer(PhysicalAudioDevice *, int *buffer_size)
{
    *buffer_size = 0;
    return nullptr;
}

int DefaultReadRecording(PhysicalAudioDevice *, void *, int)
{
    VYN_SetUnsupportedError();
    return -1;
}

bool LostWait(PhysicalAudioDevice *device)
{
    // Sleeping for one buffer's length stands in for hardware that would block. Once shutdown is
    // set the sleep is skipped, so a closing thread does not wait for it.
    if (!device->shutdown.load()) {
        VYN_Delay(static_cast<uint32_t>(DeviceBufferMS(device)));
    }
    return true;
}

bool LostPlayBuffer(PhysicalAudioDevice *, const uint8_t *, int)
{
    return true;
}

// Leaves the size argument alone, so the caller's value stands. LostPlayBuffer then drops whatever
// was written to the work buffer.
uint8_t *LostGetPlaybackBuffer(PhysicalAudioDevice *device, int *)
{
    return device->work_buffer;
}

int LostReadRecording(PhysicalAudioDevice *device, void *buffer, int buflen)
{
    // Reports a full read of silence. The fill byte depends on the format, as unsigned 8-bit
    // silence is 128 and not 0.
    VYN_memset(buffer, device->silence_value, static_cast<size_t>(buflen));
    return buflen;
}

void LostDiscardRecording(PhysicalAudioDevice *) {}

} // namespace

// Keeps what the driver has set; afterwards the slots named here can be called without a null
// check.
void FillDefaultAudioOps(AudioDriverImpl *impl)
{
    if (!impl->FindDevices) impl->FindDevices = DefaultFindDevices;
    if (!impl->OpenHardware) impl->OpenHardware = DefaultOpenHardware;
    if (!impl->ThreadStart) impl->ThreadStart = DefaultThreadStart;
    if (!impl->ThreadEnd) impl->ThreadEnd = DefaultNothing;
    if (!impl->WaitForPlayback) impl->WaitForPlayback = DefaultWait;
    if (!impl->PlayBuffer) impl->PlayBuffer = DefaultPlayBuffer;
    if (!impl->GetPlaybackBuffer) impl->GetPlaybackBuffer = DefaultGetPlaybackBuffer;
    if (!impl->WaitForRecording) impl->WaitForRecording = DefaultWait;
    if (!impl->ReadRecording) impl->ReadRecording = DefaultReadRecording;
    if (!impl->DiscardRecording) impl->DiscardRecording = DefaultNothing;
    if (!impl->CloseHardware) impl->CloseHardware = DefaultNothing;
    if (!impl->ReleaseHandle) impl->ReleaseHandle = DefaultNothing;
    if (!impl->ShutdownBegin) impl->ShutdownBegin = DefaultShutdownNothing;
    if (!impl->Shutdown) impl->Shutdown = DefaultShutdownNothing;
}

void CopyDeviceOps(PhysicalAudioDevice *device, const AudioDriverImpl *impl)
{
    device->ops.WaitForPlayback.store(impl->WaitForPlayback);
    device->ops.PlayBuffer.store(impl->PlayBuffer);
    device->ops.GetPlaybackBuffer.store(impl->GetPlaybackBuffer);
    device->ops.WaitForRecording.store(impl->WaitForRecording);
    device->ops.ReadRecording.store(impl->ReadRecording);
    device->ops.DiscardRecording.store(impl->DiscardRecording);
}

void InstallLostDeviceOps(PhysicalAudioDevice *device)
{
    device->ops.WaitForPlayback.store(LostWait);
    device->ops.PlayBuffer.store(LostPlayBuffer);
    device->ops.GetPlaybackBuffer.store(LostGetPlaybackBuffer);
    device->ops.WaitForRecording.store(LostWait);
    device->ops.ReadRecording.store(LostReadRecording);
    device->ops.DiscardRecording.store(LostDiscardRecording);
}

int DeviceBufferMS(const PhysicalAudioDevice *device)
{
    if (device->spec.freq <= 0) {
        return 0;
    }
    // The product needs 64 bits, as frames * 1000 passes INT32_MAX from 2147484 frames up. The
    // result is cut to whole milliseconds: 1024 frames at 48000 Hz give 21.
    return static_cast<int>(static_cast<int64_t>(device->sample_frames) * 1000 / device->spec.freq);
}
