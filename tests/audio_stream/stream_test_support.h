// Helpers shared by the stream tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VYN.h"

// Builds audio specs, ties a stream to a test's scope and drains a stream into a typed vector, so
// a test can pass a StreamPtr straight to calls that take the raw pointer.
inline VYN_AudioSpec Spec(VYN_AudioFormat format, int channels, int freq)
{
    VYN_AudioSpec spec;
    spec.format = format;
    spec.channels = channels;
    spec.freq = freq;
    return spec;
}

// Owns a stream for one test.
struct StreamPtr {
    VYN_AudioStream *s = nullptr;
    StreamPtr(const VYN_AudioSpec &src, const VYN_AudioSpec &dst) : s(VYN_CreateAudioStream(&src, &dst)) {}
    ~StreamPtr() { VYN_DestroyAudioStream(s); }
    operator VYN_AudioStream *() const { return s; }
};

template <class T>
std::vector<T> GetAll(VYN_AudioStream *stream)
{
    std::vector<T> out;
    for (;;) {
        T buf[1024];
        const int got = VYN_GetAudioStreamData(stream, buf, sizeof(buf));
        // A negative result ends the loop as zero does, so the vector alone does not tell failure
        // from an empty stream.
        if (got <= 0) {
            break;
        }
        out.insert(out.end(), buf, buf + got / sizeof(T));
    }
    return out;
}

inline std::string Error() { return VYN_GetError(); }
