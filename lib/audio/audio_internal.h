// The audio device layer as drivers and the rest of the library see it: the driver
// operation table, physical and logical devices, and the calls a driver makes back into
// the core. Streams are in audio/stream/.
#pragma once

#include <atomic>

#include "VYN_internal.h"

struct PhysicalAudioDevice;
struct LogicalAudioDevice;

#include "VYN_begin_code.h"
// Audio subsystem start and stop, called by the lifecycle. A null driver name reads the
// hint "VYN_AUDIO_DRIVER"; starting a running subsystem restarts it.
bool VYN_InitAudio(const char *driver_name);
void VYN_QuitAudio(void);
#include "VYN_end_code.h"

// Operations of the chosen driver. An empty entry gets the core's default at init.
struct AudioDriverImpl {
    void (*FindDevices)(PhysicalAudioDevice **default_playback, PhysicalAudioDevice **default_recording);
    bool (*OpenHardware)(PhysicalAudioDevice *device);
    void (*ThreadStart)(PhysicalAudioDevice *device);
    void (*ThreadEnd)(PhysicalAudioDevice *device);
    bool (*WaitForPlayback)(PhysicalAudioDevice *device);
    bool (*PlayBuffer)(PhysicalAudioDevice *device, const uint8_t *buffer, int buflen);
    uint8_t *(*GetPlaybackBuffer)(PhysicalAudioDevice *device, int *buffer_size);
    bool (*WaitForRecording)(PhysicalAudioDevice *device);
    int (*ReadRecording)(PhysicalAudioDevice *device, void *buffer, int buflen);
    void (*DiscardRecording)(PhysicalAudioDevice *device);
    void (*CloseHardware)(PhysicalAudioDevice *device);
    void (*ReleaseHandle)(PhysicalAudioDevice *device);
    void (*ShutdownBegin)(void);
    void (*Shutdown)(void);
    bool ProvidesOwnThread;
    bool HasRecording;
};

struct AudioBootstrap {
    const char *name;
    const char *desc;
    bool (*init)(AudioDriverImpl *impl);
    bool demand_only;
};

extern const AudioBootstrap AAUDIO_bootstrap;
extern const AudioBootstrap OPENSLES_bootstrap;
extern const AudioBootstrap DISKAUDIO_bootstrap;
extern const AudioBootstrap DUMMYAUDIO_bootstrap;

// Test seam: one extra demand-only driver looked up by name after the built-in table (it is
// not listed by VYN_GetNumAudioDrivers). Null removes it.
void SetExtraAudioBootstrap(const AudioBootstrap *bootstrap);

// The per-device copies of operations 5-10: a lost device has them replaced while its
// thread may be calling them, hence atomic.
struct AudioDeviceOps {
    std::atomic<bool (*)(PhysicalAudioDevice *)> WaitForPlayback{nullptr};
    std::atomic<bool (*)(PhysicalAudioDevice *, const uint8_t *, int)> PlayBuffer{nullptr};
    std::atomic<uint8_t *(*)(PhysicalAudioDevice *, int *)> GetPlaybackBuffer{nullptr};
    std::atomic<bool (*)(PhysicalAudioDevice *)> WaitForRecording{nullptr};
    std::atomic<int (*)(PhysicalAudioDevice *, void *, int)> ReadRecording{nullptr};
    std::atomic<void (*)(PhysicalAudioDevice *)> DiscardRecording{nullptr};
};

struct PhysicalAudioDevice {
    VYN_Mutex *lock;
    VYN_Condition *close_cond;
    std::atomic<int> refcount{0};
    AudioDeviceOps ops;
    char *name;
    VYN_AudioDeviceID instance_id;
    void *handle;
    VYN_AudioSpec spec;
    int buffer_size;
    int *chmap; // channels entries or null; drivers may set it (VYN_malloc'd)
    VYN_AudioSpec default_spec;
    int sample_frames;
    int silence_value;
    std::atomic<int> shutdown{0};
    std::atomic<int> lost{0}; // 0 alive, 1 loss pending, 2 lost
    bool recording;
    bool simple_copy;
    uint8_t *work_buffer;
    uint8_t *mix_buffer;
    uint8_t *postmix_buffer;
    int work_buffer_size;
    VYN_Thread *thread;
    bool currently_opened;
    void *hidden; // driver private data
    LogicalAudioDevice *logical_devices;
};

struct LogicalAudioDevice {
    VYN_AudioDeviceID instance_id;
    std::atomic<PhysicalAudioDevice *> physical_device{nullptr};
    std::atomic<int> paused{0};
    float gain;
    VYN_AudioStream *bound_streams;
    bool opened_as_default;
    bool simplified; // made by VYN_OpenAudioDeviceStream
    VYN_AudioPostmixCallback postmix;
    void *postmix_userdata;
    LogicalAudioDevice *next;
    LogicalAudioDevice *prev;
};

// Driver side. Missing spec fields default to S16LE, 2 channels (1 for recording), 44100 Hz.
// Queues "device added". Null while the subsystem shuts down.
PhysicalAudioDevice *RegisterPhysicalDevice(bool recording, const char *name, const VYN_AudioSpec *spec,
                                            void *handle);
// Any thread.
void ReportDeviceLost(PhysicalAudioDevice *device);
// With the device lock held. False when the device's buffers could not follow.
bool ReportDeviceFormatChange(PhysicalAudioDevice *device, const VYN_AudioSpec *spec, int sample_frames);
// After a driver changed spec or sample frames inside OpenHardware.
void RecomputeDeviceSizes(PhysicalAudioDevice *device);
// Visits the physical devices under the read lock until the predicate is true; null with
// "Device not found" when none is.
PhysicalAudioDevice *FindPhysicalDevice(bool (*predicate)(PhysicalAudioDevice *device, void *userdata),
                                        void *userdata);
int DefaultSampleFrames(int freq);
// Zero-terminated: the format and the formats to try after it; empty for unknown codes.
const VYN_AudioFormat *PreferredFormatsFor(VYN_AudioFormat format);
// Run by the event pump: pushes the queued device events.
void FlushDeviceEvents(void);
