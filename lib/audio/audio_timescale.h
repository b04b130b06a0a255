// The wait of the timer-driven drivers (disk, dummy): one buffer's duration, scaled.
#pragma once

#include "VYN_internal.h"

#include "audio/audio_internal.h"

// frames x 1000 / freq milliseconds; a hint holding a non-negative number t makes it
// round(t x that). 0 runs the device as fast as it can.
int TimerAudioWaitMS(const PhysicalAudioDevice *device, const char *timescale_hint);
