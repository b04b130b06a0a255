/* Audio formats and specs, audio streams (queueing, conversion, resampling), WAVE loading
   and sample mixing. */
#ifndef VYN_audio_h_
#define VYN_audio_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "VYN_iostream.h"
#include "VYN_mutex.h"
#include "VYN_properties.h"

#include "VYN_begin_code.h"

/* Format code: bits 0-7 sample bits, 0x0100 float, 0x1000 big-endian, 0x8000 signed. */
#define VYN_AUDIO_MASK_BITSIZE   (0xFFu)
#define VYN_AUDIO_MASK_FLOAT     (1u << 8)
#define VYN_AUDIO_MASK_BIG_ENDIAN (1u << 12)
#define VYN_AUDIO_MASK_SIGNED    (1u << 15)

#define VYN_DEFINE_AUDIO_FORMAT(issigned, bigendian, isfloat, size) \
    (((uint16_t)(issigned) << 15) | ((uint16_t)(bigendian) << 12) | ((uint16_t)(isfloat) << 8) | \
     ((size) & VYN_AUDIO_MASK_BITSIZE))

typedef enum VYN_AudioFormat {
    VYN_AUDIO_UNKNOWN = 0x0000u,
    VYN_AUDIO_U8 = 0x0008u,
    VYN_AUDIO_S8 = 0x8008u,
    VYN_AUDIO_S16LE = 0x8010u,
    VYN_AUDIO_S16BE = 0x9010u,
    VYN_AUDIO_S32LE = 0x8020u,
    VYN_AUDIO_S32BE = 0x9020u,
    VYN_AUDIO_F32LE = 0x8120u,
    VYN_AUDIO_F32BE = 0x9120u,
    /* The platform is little-endian: the native codes are the LE ones. */
    VYN_AUDIO_S16 = VYN_AUDIO_S16LE,
    VYN_AUDIO_S32 = VYN_AUDIO_S32LE,
    VYN_AUDIO_F32 = VYN_AUDIO_F32LE
} VYN_AudioFormat;

#define VYN_AUDIO_BITSIZE(x)        ((x) & VYN_AUDIO_MASK_BITSIZE)
#define VYN_AUDIO_BYTESIZE(x)       (VYN_AUDIO_BITSIZE(x) / 8)
#define VYN_AUDIO_ISFLOAT(x)        ((x) & VYN_AUDIO_MASK_FLOAT)
#define VYN_AUDIO_ISBIGENDIAN(x)    ((x) & VYN_AUDIO_MASK_BIG_ENDIAN)
#define VYN_AUDIO_ISLITTLEENDIAN(x) (!VYN_AUDIO_ISBIGENDIAN(x))
#define VYN_AUDIO_ISSIGNED(x)       ((x) & VYN_AUDIO_MASK_SIGNED)
#define VYN_AUDIO_ISINT(x)          (!VYN_AUDIO_ISFLOAT(x))
#define VYN_AUDIO_ISUNSIGNED(x)     (!VYN_AUDIO_ISSIGNED(x))

/* Audio device identifier: bit 0 playback, bit 1 physical, bits 2-31 serial. 0 is never valid. */
typedef uint32_t VYN_AudioDeviceID;

#define VYN_AUDIO_DEFAULT_PLAYBACK_ID  ((VYN_AudioDeviceID)0xFFFFFFFFu)
#define VYN_AUDIO_DEFAULT_RECORDING_ID ((VYN_AudioDeviceID)0xFFFFFFFEu)

typedef struct VYN_AudioSpec {
    VYN_AudioFormat format; /* stored as a 32-bit value */
    int channels;
    int freq;               /* sample frames per second */
} VYN_AudioSpec;

/* Bytes in one sample frame of a spec. */
#define VYN_AUDIO_FRAMESIZE(x) (VYN_AUDIO_BYTESIZE((x).format) * (x).channels)

typedef struct VYN_AudioStream VYN_AudioStream;

/* Get/put callback: `additional_amount` bytes are needed (get) or were added (put) now,
   `total_amount` is the whole request. Runs with the stream locked. */
typedef void (VYNCALL *VYN_AudioStreamCallback)(void *userdata, VYN_AudioStream *stream,
                                                int additional_amount, int total_amount);
/* Runs once when data queued without copying is consumed, cleared or destroyed. */
typedef void (VYNCALL *VYN_AudioStreamDataCompleteCallback)(void *userdata, const void *buf, int buflen);
/* Called by a device thread with the mixed F32 output of a logical device. */
typedef void (VYNCALL *VYN_AudioPostmixCallback)(void *userdata, const VYN_AudioSpec *spec,
                                                 float *buffer, int buflen);

/* Boolean, default true: audio shutdown destroys the stream. */
#define VYN_PROP_AUDIOSTREAM_AUTO_CLEANUP_BOOLEAN "VYN.audiostream.auto_cleanup"

/* Format helpers; these need no initialised audio subsystem. */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetAudioFormatName(VYN_AudioFormat format);
extern VYN_DECLSPEC int VYNCALL VYN_GetSilenceValueForFormat(VYN_AudioFormat format);
extern VYN_DECLSPEC bool VYNCALL VYN_IsAudioDevicePhysical(VYN_AudioDeviceID devid);
extern VYN_DECLSPEC bool VYNCALL VYN_IsAudioDevicePlayback(VYN_AudioDeviceID devid);

/* Audio devices */
extern VYN_DECLSPEC int VYNCALL VYN_GetNumAudioDrivers(void);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetAudioDriver(int index);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetCurrentAudioDriver(void);
/* Zero-terminated arrays of physical device identifiers, freed with VYN_free. */
extern VYN_DECLSPEC VYN_AudioDeviceID *VYNCALL VYN_GetAudioPlaybackDevices(int *count);
extern VYN_DECLSPEC VYN_AudioDeviceID *VYNCALL VYN_GetAudioRecordingDevices(int *count);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetAudioDeviceName(VYN_AudioDeviceID devid);
extern VYN_DECLSPEC bool VYNCALL VYN_GetAudioDeviceFormat(VYN_AudioDeviceID devid, VYN_AudioSpec *spec,
                                                         int *sample_frames);
/* Freed with VYN_free; NULL when the device has no channel map. */
extern VYN_DECLSPEC int *VYNCALL VYN_GetAudioDeviceChannelMap(VYN_AudioDeviceID devid, int *count);
/* Opens a logical device on a physical (or default) device; returns its identifier, 0 on failure. */
extern VYN_DECLSPEC VYN_AudioDeviceID VYNCALL VYN_OpenAudioDevice(VYN_AudioDeviceID devid, const VYN_AudioSpec *spec);
extern VYN_DECLSPEC void VYNCALL VYN_CloseAudioDevice(VYN_AudioDeviceID devid);
extern VYN_DECLSPEC bool VYNCALL VYN_PauseAudioDevice(VYN_AudioDeviceID devid);
extern VYN_DECLSPEC bool VYNCALL VYN_ResumeAudioDevice(VYN_AudioDeviceID devid);
extern VYN_DECLSPEC bool VYNCALL VYN_AudioDevicePaused(VYN_AudioDeviceID devid);
extern VYN_DECLSPEC float VYNCALL VYN_GetAudioDeviceGain(VYN_AudioDeviceID devid);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioDeviceGain(VYN_AudioDeviceID devid, float gain);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioPostmixCallback(VYN_AudioDeviceID devid,
                                                            VYN_AudioPostmixCallback callback, void *userdata);
/* End of audio devices */

/* Streams. */
extern VYN_DECLSPEC VYN_AudioStream *VYNCALL VYN_CreateAudioStream(const VYN_AudioSpec *src_spec,
                                                                  const VYN_AudioSpec *dst_spec);
extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetAudioStreamProperties(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_GetAudioStreamFormat(VYN_AudioStream *stream, VYN_AudioSpec *src_spec,
                                                         VYN_AudioSpec *dst_spec);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioStreamFormat(VYN_AudioStream *stream, const VYN_AudioSpec *src_spec,
                                                         const VYN_AudioSpec *dst_spec);
extern VYN_DECLSPEC float VYNCALL VYN_GetAudioStreamFrequencyRatio(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioStreamFrequencyRatio(VYN_AudioStream *stream, float ratio);
extern VYN_DECLSPEC float VYNCALL VYN_GetAudioStreamGain(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioStreamGain(VYN_AudioStream *stream, float gain);
extern VYN_DECLSPEC int *VYNCALL VYN_GetAudioStreamInputChannelMap(VYN_AudioStream *stream, int *count);
extern VYN_DECLSPEC int *VYNCALL VYN_GetAudioStreamOutputChannelMap(VYN_AudioStream *stream, int *count);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioStreamInputChannelMap(VYN_AudioStream *stream, const int *chmap,
                                                                  int count);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioStreamOutputChannelMap(VYN_AudioStream *stream, const int *chmap,
                                                                   int count);
extern VYN_DECLSPEC bool VYNCALL VYN_PutAudioStreamData(VYN_AudioStream *stream, const void *buf, int len);
extern VYN_DECLSPEC bool VYNCALL VYN_PutAudioStreamDataNoCopy(VYN_AudioStream *stream, const void *buf, int len,
                                                             VYN_AudioStreamDataCompleteCallback callback,
                                                             void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_PutAudioStreamPlanarData(VYN_AudioStream *stream,
                                                             const void *const *channel_buffers,
                                                             int num_channels, int num_samples);
extern VYN_DECLSPEC int VYNCALL VYN_GetAudioStreamData(VYN_AudioStream *stream, void *buf, int len);
extern VYN_DECLSPEC int VYNCALL VYN_GetAudioStreamAvailable(VYN_AudioStream *stream);
extern VYN_DECLSPEC int VYNCALL VYN_GetAudioStreamQueued(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_FlushAudioStream(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_ClearAudioStream(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_LockAudioStream(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_UnlockAudioStream(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioStreamGetCallback(VYN_AudioStream *stream,
                                                              VYN_AudioStreamCallback callback, void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAudioStreamPutCallback(VYN_AudioStream *stream,
                                                              VYN_AudioStreamCallback callback, void *userdata);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyAudioStream(VYN_AudioStream *stream);
/* One-shot conversion; *dst_data is freed with VYN_free. */
extern VYN_DECLSPEC bool VYNCALL VYN_ConvertAudioSamples(const VYN_AudioSpec *src_spec, const uint8_t *src_data,
                                                        int src_len, const VYN_AudioSpec *dst_spec,
                                                        uint8_t **dst_data, int *dst_len);

/* Streams and devices. */
extern VYN_DECLSPEC bool VYNCALL VYN_BindAudioStreams(VYN_AudioDeviceID devid, VYN_AudioStream *const *streams,
                                                     int num_streams);
extern VYN_DECLSPEC bool VYNCALL VYN_BindAudioStream(VYN_AudioDeviceID devid, VYN_AudioStream *stream);
extern VYN_DECLSPEC void VYNCALL VYN_UnbindAudioStreams(VYN_AudioStream *const *streams, int num_streams);
extern VYN_DECLSPEC void VYNCALL VYN_UnbindAudioStream(VYN_AudioStream *stream);
extern VYN_DECLSPEC VYN_AudioDeviceID VYNCALL VYN_GetAudioStreamDevice(VYN_AudioStream *stream);
extern VYN_DECLSPEC VYN_AudioStream *VYNCALL VYN_OpenAudioDeviceStream(VYN_AudioDeviceID devid,
                                                                      const VYN_AudioSpec *spec,
                                                                      VYN_AudioStreamCallback callback,
                                                                      void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_PauseAudioStreamDevice(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_ResumeAudioStreamDevice(VYN_AudioStream *stream);
extern VYN_DECLSPEC bool VYNCALL VYN_AudioStreamDevicePaused(VYN_AudioStream *stream);

/* WAVE files; *audio_buf is freed with VYN_free. */
extern VYN_DECLSPEC bool VYNCALL VYN_LoadWAV_IO(VYN_IOStream *src, bool closeio, VYN_AudioSpec *spec,
                                               uint8_t **audio_buf, uint32_t *audio_len);
extern VYN_DECLSPEC bool VYNCALL VYN_LoadWAV(const char *path, VYN_AudioSpec *spec, uint8_t **audio_buf,
                                            uint32_t *audio_len);

/* Adds `len` bytes of `src` into `dst` with a volume (1.0 = unchanged) and clamping. */
extern VYN_DECLSPEC bool VYNCALL VYN_MixAudio(uint8_t *dst, const uint8_t *src, VYN_AudioFormat format,
                                             uint32_t len, float volume);

#include "VYN_end_code.h"

#endif /* VYN_audio_h_ */
