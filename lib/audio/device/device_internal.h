// State of the audio device layer shared by its files.
//
// Lock order: the device-table reader/writer lock is held only around table and event-list
// operations and never while waiting for a device lock; a physical device's lock comes
// before any stream lock.
#pragma once

#include "VYN_internal.h"

#include "audio/audio_internal.h"

constexpr int kMaxDeviceChannels = 8;

struct PendingAudioDeviceEvent {
    uint32_t type;
    VYN_AudioDeviceID devid;
    PendingAudioDeviceEvent *next;
};

struct AudioSubsystem {
    std::atomic<const char *> name{nullptr}; // non-null while initialised
    const char *desc = nullptr;
    AudioDriverImpl impl{};
    VYN_RWLock *device_hash_lock = nullptr;
    // Keyed by device identifier, not internally locked (device_hash_lock guards them).
    VYN_HashTable *physical_devices = nullptr;
    VYN_HashTable *logical_devices = nullptr;
    PendingAudioDeviceEvent *pending_events = nullptr;
    PendingAudioDeviceEvent *pending_events_tail = nullptr;
    VYN_AudioDeviceID default_playback_id = 0;
    VYN_AudioDeviceID default_recording_id = 0;
    std::atomic<int> playback_count{0};
    std::atomic<int> recording_count{0};
    std::atomic<int> shutting_down{0};
};

extern AudioSubsystem g_audio;

// True when initialised; otherwise sets "Audio subsystem is not initialized".
bool CheckAudioInitialized(void);
// The next identifier for a device, or 0 when the counter wrapped onto it.
VYN_AudioDeviceID AssignAudioDeviceInstanceID(bool recording, bool physical);
VYN_HashTable *CreateAudioDeviceTable(void);

// References. Unref at zero removes the device from its table and destroys it.
void RefPhysicalDevice(PhysicalAudioDevice *device);
bool TryRefPhysicalDevice(PhysicalAudioDevice *device); // fails once the count reached zero
void UnrefPhysicalDevice(PhysicalAudioDevice *device);
void DestroyPhysicalDevice(PhysicalAudioDevice *device);

// Obtaining takes a reference and the device lock; ReleaseDevice undoes both.
// Physical or default identifiers.
PhysicalAudioDevice *ObtainPhysicalDevice(VYN_AudioDeviceID devid);
// Logical identifiers only; *physical receives the (locked, referenced) owner.
LogicalAudioDevice *ObtainLogicalDevice(VYN_AudioDeviceID devid, PhysicalAudioDevice **physical);
// Any identifier: a logical one gives its physical device.
PhysicalAudioDevice *ObtainAnyDevice(VYN_AudioDeviceID devid);
void ReleaseDevice(PhysicalAudioDevice *device);

// Device lock held.
bool OpenPhysicalDevice(PhysicalAudioDevice *device, const VYN_AudioSpec *spec);
void ClosePhysicalDevice(PhysicalAudioDevice *device);
// Unlinks the logical device, unbinds its streams and frees it (not the table entry).
void DestroyLogicalDevice(LogicalAudioDevice *logical);
void RefreshBoundStreamFormats(PhysicalAudioDevice *device);
// Allocates the work, mix and post-mix buffers of the current work-buffer size.
bool AllocateDeviceBuffers(PhysicalAudioDevice *device);
void FreeDeviceBuffers(PhysicalAudioDevice *device);

// Fills the empty entries of a driver table with the core's defaults.
void FillDefaultAudioOps(AudioDriverImpl *impl);
void CopyDeviceOps(PhysicalAudioDevice *device, const AudioDriverImpl *impl);
void InstallLostDeviceOps(PhysicalAudioDevice *device);
// Milliseconds one buffer lasts at the current spec.
int DeviceBufferMS(const PhysicalAudioDevice *device);

// The format an open asks for: hints fill the zero fields, then the floors apply.
VYN_AudioSpec RequestedOpenSpec(const PhysicalAudioDevice *device, const VYN_AudioSpec *spec);

// Device threads.
int VYNCALL PlaybackThread(void *data);
int VYNCALL RecordingThread(void *data);

// Queues an event for the pump (under the write lock).
void QueueDeviceEvent(uint32_t type, VYN_AudioDeviceID devid);
void FreePendingDeviceEvents(PendingAudioDeviceEvent *list);

// Installs (or removes, with false) the stream-side binding interface.
void InstallAudioStreamDeviceInterface(bool install);
