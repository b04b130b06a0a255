#include "VYN_internal.h"

#include "audio/audio_internal.h"

// The OpenSL ES backend is not part of this build yet: it declines, as it does when the
// engine cannot be created.

namespace {

bool OpenSLESInit(AudioDriverImpl *)
{
    return false;
}

} // namespace

const AudioBootstrap OPENSLES_bootstrap = { "openslES", "OpenSL ES audio driver", OpenSLESInit, false };
