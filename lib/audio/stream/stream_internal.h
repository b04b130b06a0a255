// The audio stream object: a locked queue of input blocks grouped in tracks, plus the
// conversion and resampling state of the track being read.
#pragma once

#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"
#include "audio/stream/stream_device.h"

constexpr int kAudioMaxChannels = 8;
// Frames of history and of look-ahead around each resampled block.
constexpr int kResamplerPadding = 7;
constexpr size_t kAudioChunkSize = 8192;
// Puts of at least this many bytes are copied once into their own block.
constexpr int kAudioLargePut = 65536;
// Output frames converted per piece of a get.
constexpr int kAudioGetPieceFrames = 4096;
constexpr int kMaxPooledEntries = 8;
constexpr int kMaxPooledChunks = 4;

enum class AudioEntryKind { Chunk, Block, NoCopy };

// One block of queued input.
struct AudioQueueEntry {
    VYN_AudioSpec spec;
    int map_storage[kAudioMaxChannels];
    int *map; // null or map_storage
    bool flushed; // ends a track
    AudioQueueEntry *next;
    AudioEntryKind kind;
    VYN_AudioStreamDataCompleteCallback release; // NoCopy entries
    void *release_userdata;
    uint8_t *data;
    size_t head;     // read offset
    size_t tail;     // write offset
    size_t capacity;
};

struct AudioQueue {
    AudioQueueEntry *head;
    AudioQueueEntry *tail;
    // The last frames of the track before the head entry's data (resampler history).
    uint8_t history[kResamplerPadding * kAudioMaxChannels * 4];
    size_t history_len;
    AudioQueueEntry *free_entries;
    int num_free_entries;
    uint8_t *free_chunks[kMaxPooledChunks];
    int num_free_chunks;
    size_t chunk_size;
};

// A reusable SIMD-aligned buffer that only grows.
struct AudioWorkBuffer {
    uint8_t *data;
    size_t size;
};

struct VYN_AudioStream {
    VYN_Mutex *lock;
    VYN_PropertiesID props;
    VYN_AudioStreamCallback get_callback;
    void *get_userdata;
    VYN_AudioStreamCallback put_callback;
    void *put_userdata;
    VYN_AudioSpec src_spec;
    VYN_AudioSpec dst_spec;
    int *src_map;
    int *dst_map;
    float freq_ratio;
    float gain;
    AudioQueue queue;
    // Spec and map of the track being read (format 0: none).
    VYN_AudioSpec input_spec;
    int input_map_storage[kAudioMaxChannels];
    int *input_map;
    // 32.32 fixed point, in input frames relative to the next unread frame.
    int64_t resample_offset;
    AudioWorkBuffer gather;    // raw frames assembled across entries
    AudioWorkBuffer resample_in;
    AudioWorkBuffer resample_out;
    AudioWorkBuffer scratch;
    // Device side (owned by the device code, protected by the device and stream locks).
    bool simplified; // made by VYN_OpenAudioDeviceStream
    LogicalAudioDevice *bound_device;
    VYN_AudioStream *next_binding;
    VYN_AudioStream *prev_binding;
    // List of all streams while the audio subsystem runs.
    VYN_AudioStream *prev;
    VYN_AudioStream *next;
};

// Work buffers.
bool ReserveAudioWorkBuffer(AudioWorkBuffer *buf, size_t size);
void FreeAudioWorkBuffer(AudioWorkBuffer *buf);

// Queue (all under the stream lock).
bool InitAudioQueue(AudioQueue *queue, size_t chunk_size);
void DestroyAudioQueue(AudioQueue *queue);
void ClearAudioQueue(AudioQueue *queue);
bool AudioQueueAppendCopy(AudioQueue *queue, const VYN_AudioSpec *spec, const int *map, const void *data, size_t len);
// Queues caller memory as one entry; `release` (may be null) runs when it is used up or discarded.
// `owned` entries are VYN_free'd instead.
bool AudioQueueAppendBlock(AudioQueue *queue, const VYN_AudioSpec *spec, const int *map, const void *data,
                           size_t len, bool owned, VYN_AudioStreamDataCompleteCallback release, void *userdata);
void AudioQueueFlush(AudioQueue *queue);
int64_t AudioQueueQueuedBytes(const AudioQueue *queue);
// Releases the entries of the head track.
void AudioQueueReleaseHeadTrack(AudioQueue *queue);
// Resets the history to `frames` frames of the format's silence.
void AudioQueueResetHistory(AudioQueue *queue, const VYN_AudioSpec *spec);

struct AudioTrackInfo {
    const AudioQueueEntry *first;
    int64_t bytes;
    bool flushed;
};
// Describes the track starting at `first`; returns the entry after it (null at the end).
const AudioQueueEntry *AudioQueueDescribeTrack(const AudioQueueEntry *first, AudioTrackInfo *info);

// Returns `past` + `present` + `future` contiguous frames of the head track in its own
// format and consumes `present` frames: in place when the head entry holds them, else
// assembled in `gather`. Call AudioQueueFinishRead once the data has been used. Null on
// failure (error set).
const uint8_t *AudioQueueRead(AudioQueue *queue, AudioWorkBuffer *gather, int frame_size, int past,
                              int present, int future, uint8_t silence);
void AudioQueueFinishRead(AudioQueue *queue, int frame_size);
// Consumes up to `wanted` frames of the head entry where they lie (no copy) and returns
// them, their count in `*frames`; used-up entries before it retire first. Call
// AudioQueueFinishRead after each run. Null on failure (error set).
const uint8_t *AudioQueueReadRun(AudioQueue *queue, int frame_size, int wanted, int *frames);

// Resampling arithmetic (32.32 fixed point).
constexpr int64_t kResampleOne = int64_t(1) << 32;
int64_t ComputeResampleStep(float ratio, int src_freq, int dst_freq);
bool ResamplingNeeded(int64_t step, int64_t position);
// Output frames from `input_frames` at `*position`; updates *position.
int64_t ResampledFrames(int64_t input_frames, int64_t step, int64_t *position);
// Input frames needed for `output_frames` output frames.
int64_t ResamplerInputFrames(int64_t output_frames, int64_t step, int64_t position);
// Builds the filter tables once per process; idempotent and thread-safe.
void SetupAudioResampler(void);
// `in` points at the first present frame; 7 frames before and after it are readable.
void ResampleAudio(int channels, const float *in, float *out, int output_frames, int64_t position, int64_t step);

// Stream helpers (stream locked).
bool CheckAudioStreamFormatsSet(const VYN_AudioStream *stream);
// Destination frames obtainable now from all tracks.
int64_t AudioStreamAvailableFrames(const VYN_AudioStream *stream);
int AudioStreamAvailableBytes(const VYN_AudioStream *stream);
