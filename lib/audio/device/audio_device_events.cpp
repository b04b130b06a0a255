/*
 * Collects device events in a linked list and later pushes them, in the order they were queued, as
 * VYN events. The list's head and tail share the device table's lock, so QueueDeviceEvent must be
 * called without that lock held.
 */
#include "VYN_internal.h"

#include "audio/device/device_internal.h"

// Device events never go to the queue from device threads or driver callbacks: they wait
// in a list that the event pump flushes on the application's thread.

void QueueDeviceEvent(uint32_t type, VYN_AudioDeviceID devid)
{
    PendingAudioDeviceEvent *entry = vyn::New<PendingAudioDeviceEvent>();
    if (!entry) {
        return;
    }
    entry->type = type;
    entry->devid = devid;
    entry->next = nullptr;
    bool queued = false;
    VYN_LockRWLockForWriting(g_audio.device_hash_lock);
    // Tested under the lock, so no entry joins the list once shutdown has been flagged; the entry
    // is then freed below.
    if (!g_audio.shutting_down.load()) {
        if (g_audio.pending_events_tail) {
            g_audio.pending_events_tail->next = entry;
        } else {
            g_audio.pending_events = entry;
        }
        g_audio.pending_events_tail = entry;
        queued = true;
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    if (!queued) {
        vyn::Delete(entry);
    }
}

void FreePendingDeviceEvents(PendingAudioDeviceEvent *list)
{
    while (list) {
        PendingAudioDeviceEvent *next = list->next;
        vyn::Delete(list);
        list = next;
    }
}

void FlushDeviceEvents(void)
{
    if (!g_audio.name.load() || !g_audio.device_hash_lock) {
        return;
    }
    VYN_LockRWLockForWriting(g_audio.device_hash_lock);
    // The whole list is detached first, so events are pushed without the lock and new ones start a
    // fresh list.
    PendingAudioDeviceEvent *list = g_audio.pending_events;
    g_audio.pending_events = nullptr;
    g_audio.pending_events_tail = nullptr;
    VYN_UnlockRWLock(g_audio.device_hash_lock);

    for (PendingAudioDeviceEvent *entry = list; entry; entry = entry->next) {
        if (VYN_EventEnabled(entry->type)) {
            VYN_Event event;
            VYN_zero(event);
            event.type = entry->type;
            event.adevice.which = entry->devid;
            // Playback ids have bit 0 set, so a clear bit means recording.
            event.adevice.recording = (entry->devid & 1u) == 0;
            VYN_PushEvent(&event);
        }
    }
    FreePendingDeviceEvents(list);
}
