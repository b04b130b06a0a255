#include "VYN_internal.h"

#include "audio/audio_internal.h"

// The AAudio backend is not part of this build yet: it declines, as it does on a system
// without "libaaudio.so", and the next driver is tried.

namespace {

bool AAudioInit(AudioDriverImpl *)
{
    return false;
}

} // namespace

const AudioBootstrap AAUDIO_bootstrap = { "AAudio", "AAudio audio driver", AAudioInit, false };
