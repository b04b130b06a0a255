/*
 * Holds queued audio as a linked list of entries, each with its own spec, appended at the tail and
 * read from the head. Bytes are either copied into pooled chunks or adopted as whole blocks. A
 * flushed entry ends a track, and reads do not cross that mark. Entries used up within a track
 * leave their last frames in the history, which supplies the frames before the read position. A
 * returned pointer may lie inside the head entry, so AudioQueueFinishRead comes only after the
 * caller is done with it.
 */
#include "VYN_internal.h"

#include "audio/stream/stream_internal.h"

namespace {

bool SpecsEqual(const VYN_AudioSpec &a, const VYN_AudioSpec &b)
{
    return a.format == b.format && a.channels == b.channels && a.freq == b.freq;
}

// Takes a record from the free list, or allocates one when the list is empty; null means the
// allocation failed. The map is copied, so the caller's array need not outlive the call. Without a
// map, entry->map stays null.
AudioQueueEntry *NewEntry(AudioQueue *queue, const VYN_AudioSpec *spec, const int *map)
{
    AudioQueueEntry *entry = queue->free_entries;
    if (entry) {
        queue->free_entries = entry->next;
        --queue->num_free_entries;
    } else {
        entry = static_cast<AudioQueueEntry *>(VYN_malloc(sizeof(AudioQueueEntry)));
        if (!entry) {
            return nullptr;
        }
    }
    // A pooled record still carries its old fields, including the free-list link in next. Zeroing
    // gives an empty, unflushed entry that can become the end of the list.
    VYN_zerop(entry);
    entry->spec = *spec;
    if (map) {
        VYN_memcpy(entry->map_storage, map, sizeof(int) * static_cast<size_t>(spec->channels));
        // This points into the record itself, so a record copied by value would still refer to the
        // first one's storage.
        entry->map = entry->map_storage;
    }
    return entry;
}

// Only the record is pooled or freed here; its data must have been dealt with before.
void RecycleEntryRecord(AudioQueue *queue, AudioQueueEntry *entry)
{
    if (queue->num_free_entries < kMaxPooledEntries) {
        entry->next = queue->free_entries;
        queue->free_entries = entry;
        ++queue->num_free_entries;
    } else {
        VYN_free(entry);
    }
}

// Gives the entry's data back (chunk pool, free or the release callback) and its record.
void ReleaseEntry(AudioQueue *queue, AudioQueueEntry *entry)
{
    switch (entry->kind) {
    case AudioEntryKind::Chunk:
        if (queue->num_free_chunks < kMaxPooledChunks) {
            queue->free_chunks[queue->num_free_chunks++] = entry->data;
        } else {
            VYN_free(entry->data);
        }
        break;
    case AudioEntryKind::Block:
        VYN_free(entry->data);
        break;
    case AudioEntryKind::NoCopy:
        if (entry->release) {
            // A NoCopy entry is created with capacity equal to its length, so the callback gets
            // the full original size however much was read.
            entry->release(entry->release_userdata, entry->data, static_cast<int>(entry->capacity));
        }
        break;
    }
    RecycleEntryRecord(queue, entry);
}

// Needs entry->next to be null, as NewEntry leaves it.
void LinkTail(AudioQueue *queue, AudioQueueEntry *entry)
{
    if (queue->tail) {
        queue->tail->next = entry;
    } else {
        queue->head = entry;
    }
    queue->tail = entry;
}

// A change of spec or map ends the current track.
void FlushOnSpecChange(AudioQueue *queue, const VYN_AudioSpec *spec, const int *map)
{
    // Must run before the new entry is linked, while the tail is still the previous data.
    AudioQueueEntry *tail = queue->tail;
    if (tail && !tail->flushed &&
        (!SpecsEqual(tail->spec, *spec) || !AudioChannelMapsEqual(spec->channels, tail->map, map))) {
        tail->flushed = true;
    }
}

// Keeps the last frames of the track: appends `len` bytes and drops the oldest beyond 7 frames.
void AppendHistory(AudioQueue *queue, const uint8_t *data, size_t len, int frame_size)
{
    // With 8-byte frames the cap is 56 bytes. If 48 are held and 16 arrive, 40 are kept: they move
    // down from offset 8, the new 16 follow, and the length becomes 56.
    const size_t cap = static_cast<size_t>(kResamplerPadding) * frame_size;
    if (len >= cap) {
        VYN_memcpy(queue->history, data + len - cap, cap);
        queue->history_len = cap;
        return;
    }
    size_t keep = queue->history_len + len > cap ? cap - len : queue->history_len;
    if (keep > queue->history_len) {
        keep = queue->history_len;
    }
    // Source and destination can overlap, hence memmove. It must precede the copy, which may write
    // over old bytes not yet moved.
    VYN_memmove(queue->history, queue->history + queue->history_len - keep, keep);
    VYN_memcpy(queue->history + keep, data, len);
    queue->history_len = keep + len;
}

// Releases the head entry once its data has been read, moving its last frames into the
// history. A flushed entry stays until its track is retired, so the track end is kept.
void ReleaseUsedHead(AudioQueue *queue, int frame_size)
{
    AudioQueueEntry *entry = queue->head;
    if (!entry || entry->head < entry->tail || entry->flushed) {
        return;
    }
    // The whole entry is passed, not just the latest read, because earlier reads advanced the head
    // without touching the history.
    AppendHistory(queue, entry->data, entry->tail, frame_size);
    queue->head = entry->next;
    if (!queue->head) {
        queue->tail = nullptr;
    }
    ReleaseEntry(queue, entry);
}

} // namespace

// Grows the buffer when needed. The old contents are not carried over, and pointers into the old
// memory become invalid; on failure the old buffer stays as it was.
bool ReserveAudioWorkBuffer(AudioWorkBuffer *buf, size_t size)
{
    if (size <= buf->size) {
        return true;
    }
    void *mem = VYN_aligned_alloc(VYN_GetSIMDAlignment(), size);
    if (!mem) {
        return false;
    }
    VYN_aligned_free(buf->data);
    buf->data = static_cast<uint8_t *>(mem);
    buf->size = size;
    return true;
}

void FreeAudioWorkBuffer(AudioWorkBuffer *buf)
{
    VYN_aligned_free(buf->data);
    buf->data = nullptr;
    buf->size = 0;
}

bool InitAudioQueue(AudioQueue *queue, size_t chunk_size)
{
    VYN_zerop(queue);
    queue->chunk_size = chunk_size;
    // Stocks the free list through the normal recycling path. The queue is already zeroed, so
    // DestroyAudioQueue can clean up after a failure at either step.
    for (int i = 0; i < 2; ++i) {
        AudioQueueEntry *entry = static_cast<AudioQueueEntry *>(VYN_malloc(sizeof(AudioQueueEntry)));
        if (!entry) {
            DestroyAudioQueue(queue);
            return false;
        }
        RecycleEntryRecord(queue, entry);
    }
    return true;
}

void ClearAudioQueue(AudioQueue *queue)
{
    AudioQueueEntry *entry = queue->head;
    // The list is detached before any entry is released, so a release callback runs with the queue
    // already empty.
    queue->head = queue->tail = nullptr;
    while (entry) {
        AudioQueueEntry *next = entry->next;
        ReleaseEntry(queue, entry);
        entry = next;
    }
    queue->history_len = 0;
}

void DestroyAudioQueue(AudioQueue *queue)
{
    // Clearing comes first because it puts records and chunks back into the pools, which are then
    // freed below.
    ClearAudioQueue(queue);
    while (queue->free_entries) {
        AudioQueueEntry *next = queue->free_entries->next;
        VYN_free(queue->free_entries);
        queue->free_entries = next;
    }
    queue->num_free_entries = 0;
    for (int i = 0; i < queue->num_free_chunks; ++i) {
        VYN_free(queue->free_chunks[i]);
    }
    queue->num_free_chunks = 0;
}

// Tops up the tail chunk, then links empty chunks as needed; the next pass of the loop fills each
// one. With len zero nothing is added, but a changed spec still ends the track.
bool AudioQueueAppendCopy(AudioQueue *queue, const VYN_AudioSpec *spec, const int *map, const void *data, size_t len)
{
    FlushOnSpecChange(queue, spec, map);
    const size_t frame_size = static_cast<size_t>(VYN_AUDIO_FRAMESIZE(*spec));
    const uint8_t *src = static_cast<const uint8_t *>(data);
    while (len > 0) {
        AudioQueueEntry *tail = queue->tail;
        // Adopted blocks are never extended, and a flushed chunk is left alone even with room to
        // spare, since new data belongs to the next track.
        if (tail && !tail->flushed && tail->kind == AudioEntryKind::Chunk && tail->tail < tail->capacity) {
            const size_t n = VYN_min(len, tail->capacity - tail->tail);
            VYN_memcpy(tail->data + tail->tail, src, n);
            tail->tail += n;
            src += n;
            len -= n;
            continue;
        }
        uint8_t *chunk = queue->num_free_chunks > 0 ? queue->free_chunks[--queue->num_free_chunks]
                                                    : static_cast<uint8_t *>(VYN_malloc(queue->chunk_size));
        if (!chunk) {
            return false;
        }
        AudioQueueEntry *entry = NewEntry(queue, spec, map);
        if (!entry) {
            if (queue->num_free_chunks < kMaxPooledChunks) {
                queue->free_chunks[queue->num_free_chunks++] = chunk;
            } else {
                VYN_free(chunk);
            }
            return false;
        }
        entry->kind = AudioEntryKind::Chunk;
        entry->data = chunk;
        // Rounded down to whole frames so that no frame is split between chunks: 4096 bytes with
        // 12-byte frames give 4092. The chunk size must be at least one frame, or the loop would
        // make no progress.
        entry->capacity = queue->chunk_size - queue->chunk_size % frame_size;
        LinkTail(queue, entry);
    }
    return true;
}

// Adopts the data without copying it. An owned block is later given to VYN_free, otherwise the
// release callback, if set, is called. On failure no entry exists, so the data stays with the
// caller and the callback is not called.
bool AudioQueueAppendBlock(AudioQueue *queue, const VYN_AudioSpec *spec, const int *map, const void *data,
                           size_t len, bool owned, VYN_AudioStreamDataCompleteCallback release, void *userdata)
{
    FlushOnSpecChange(queue, spec, map);
    AudioQueueEntry *entry = NewEntry(queue, spec, map);
    if (!entry) {
        return false;
    }
    entry->kind = owned ? AudioEntryKind::Block : AudioEntryKind::NoCopy;
    entry->release = release;
    entry->release_userdata = userdata;
    entry->data = static_cast<uint8_t *>(const_cast<void *>(data));
    entry->tail = entry->capacity = len;
    LinkTail(queue, entry);
    return true;
}

void AudioQueueFlush(AudioQueue *queue)
{
    if (queue->tail) {
        queue->tail->flushed = true;
    }
}

// Counts unread bytes over all tracks, stopping at INT32_MAX so that the result fits in an int.
int64_t AudioQueueQueuedBytes(const AudioQueue *queue)
{
    int64_t total = 0;
    for (const AudioQueueEntry *e = queue->head; e; e = e->next) {
        total += static_cast<int64_t>(e->tail - e->head);
        if (total >= INT32_MAX) {
            return INT32_MAX;
        }
    }
    return total;
}

// Drops entries up to and including the first flushed one, or the whole queue if none is flushed.
// The history is left unchanged.
void AudioQueueReleaseHeadTrack(AudioQueue *queue)
{
    while (queue->head) {
        AudioQueueEntry *entry = queue->head;
        queue->head = entry->next;
        if (!queue->head) {
            queue->tail = nullptr;
        }
        // Read before the release, which may free the record.
        const bool last = entry->flushed;
        ReleaseEntry(queue, entry);
        if (last) {
            break;
        }
    }
}

// Fills the history with silence to its full padding, so a read at the start of a track finds
// frames before it.
void AudioQueueResetHistory(AudioQueue *queue, const VYN_AudioSpec *spec)
{
    queue->history_len = static_cast<size_t>(kResamplerPadding) * VYN_AUDIO_FRAMESIZE(*spec);
    VYN_memset(queue->history, AudioSilenceByte(spec->format), queue->history_len);
}

// Sums the unread bytes from `first` to the end of its track and returns the first entry of the
// next track, so calls can be chained. A null return only means that the list ended; info->flushed
// tells whether the track is complete.
const AudioQueueEntry *AudioQueueDescribeTrack(const AudioQueueEntry *first, AudioTrackInfo *info)
{
    info->first = first;
    info->bytes = 0;
    info->flushed = false;
    const AudioQueueEntry *e = first;
    while (e) {
        info->bytes += static_cast<int64_t>(e->tail - e->head);
        if (e->flushed) {
            info->flushed = true;
            return e->next;
        }
        e = e->next;
    }
    return nullptr;
}

// Returns past, present and future frames in one run, starting with the past ones, and consumes
// only the present ones. The result lies in the head entry or in `gather`.
const uint8_t *AudioQueueRead(AudioQueue *queue, AudioWorkBuffer *gather, int frame_size, int past,
                              int present, int future, uint8_t silence)
{
    AudioQueueEntry *entry = queue->head;
    if (!entry) {
        VYN_SetError("Not enough data in queue");
        return nullptr;
    }
    const size_t fs = static_cast<size_t>(frame_size);
    const size_t past_bytes = past * fs;
    const size_t present_bytes = present * fs;
    const size_t future_bytes = future * fs;

    // Contiguous in the head entry: used where it lies.
    if (entry->head >= past_bytes && entry->tail - entry->head >= present_bytes + future_bytes) {
        const uint8_t *ptr = entry->data + entry->head - past_bytes;
        // The entry is not released even when this uses it up, because the returned pointer refers
        // to its data.
        entry->head += present_bytes;
        return ptr;
    }

    const size_t total = past_bytes + present_bytes + future_bytes;
    // Dividing the total back by the frame size catches a product that wrapped around.
    if (total / fs != static_cast<size_t>(past) + present + future || !ReserveAudioWorkBuffer(gather, total)) {
        VYN_OutOfMemory();
        return nullptr;
    }
    uint8_t *out = gather->data;

    // Past: the end of the history followed by the consumed start of the head entry.
    const size_t from_entry = VYN_min(past_bytes, entry->head);
    // For 5 past frames with 2 already consumed in the head entry, 3 come from the end of the
    // history and 2 from the entry. This is copied before the present part, whose loop changes
    // both sources.
    const size_t from_history = past_bytes - from_entry;
    if (from_history > queue->history_len) {
        VYN_SetError("Not enough data in queue");
        return nullptr;
    }
    VYN_memcpy(out, queue->history + queue->history_len - from_history, from_history);
    VYN_memcpy(out + from_history, entry->data + entry->head - from_entry, from_entry);
    out += past_bytes;

    // Present: across entries of the track; used-up entries retire into the history.
    size_t remaining = present_bytes;
    while (remaining > 0) {
        entry = queue->head;
        if (!entry) {
            VYN_SetError("Reading past end of incomplete track");
            return nullptr;
        }
        const size_t n = VYN_min(remaining, entry->tail - entry->head);
        VYN_memcpy(out, entry->data + entry->head, n);
        entry->head += n;
        out += n;
        remaining -= n;
        // A used-up entry is released only if more is needed, so the last one stays at the head as
        // a source of past frames.
        if (remaining > 0) {
            if (entry->flushed) {
                VYN_SetError("Reading past end of flushed track");
                return nullptr;
            }
            ReleaseUsedHead(queue, frame_size);
        }
    }

    // Future: peeked without consuming; silence past the end of a flushed track.
    remaining = future_bytes;
    entry = queue->head;
    size_t offset = entry ? entry->head : 0;
    while (remaining > 0) {
        if (!entry) {
            VYN_SetError("Peeking past end of incomplete track");
            return nullptr;
        }
        const size_t n = VYN_min(remaining, entry->tail - offset);
        VYN_memcpy(out, entry->data + offset, n);
        out += n;
        remaining -= n;
        if (remaining > 0) {
            // With 6 future frames wanted and 2 left in the track, 2 are copied and 4 become
            // silence. Entries behind the flush mark are not looked at.
            if (entry->flushed) {
                VYN_memset(out, silence, remaining);
                break;
            }
            entry = entry->next;
            offset = entry ? entry->head : 0;
        }
    }
    return gather->data;
}

// Hands out up to `wanted` frames where they lie, without gathering. A run ends with its entry, so
// *frames can be smaller than `wanted` and the caller has to ask again for the rest.
const uint8_t *AudioQueueReadRun(AudioQueue *queue, int frame_size, int wanted, int *frames)
{
    const size_t fs = static_cast<size_t>(frame_size);
    for (;;) {
        AudioQueueEntry *entry = queue->head;
        if (!entry) {
            VYN_SetError("Not enough data in queue");
            return nullptr;
        }
        // Entries must hold whole frames: a leftover part of a frame would count as no data here,
        // yet keep ReleaseUsedHead from dropping the entry.
        const size_t avail = (entry->tail - entry->head) / fs;
        if (avail > 0) {
            const int n = static_cast<int>(VYN_min(avail, static_cast<size_t>(wanted)));
            const uint8_t *ptr = entry->data + entry->head;
            // The entry stays linked, so the pointer holds until the next read or
            // AudioQueueFinishRead.
            entry->head += static_cast<size_t>(n) * fs;
            *frames = n;
            return ptr;
        }
        if (entry->flushed) {
            VYN_SetError("Reading past end of flushed track");
            return nullptr;
        }
        ReleaseUsedHead(queue, frame_size);
    }
}

// Does nothing while the head entry has unread bytes or is flushed.
void AudioQueueFinishRead(AudioQueue *queue, int frame_size)
{
    ReleaseUsedHead(queue, frame_size);
}
