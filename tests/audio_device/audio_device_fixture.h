// Shared fixture of the audio device tests: the audio subsystem started through the
// lifecycle on a chosen driver, files in a per-test temporary directory, and helpers that
// wait for the device thread without depending on its speed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "VYN_internal.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "audio/audio_internal.h"
#include "core/subsystems.h"

namespace audiotest {

inline bool VYNCALL StartAudioForTest(void)
{
    return VYN_InitAudio(nullptr);
}

// The lifecycle reaches the audio subsystem through these (whether or not the built-in
// table has its entry yet).
inline const VYN_SubsystemRoutines kAudioRoutines = { "Audio", StartAudioForTest, VYN_QuitAudio };

inline VYN_AudioSpec Spec(VYN_AudioFormat format, int channels, int freq)
{
    VYN_AudioSpec spec;
    spec.format = format;
    spec.channels = channels;
    spec.freq = freq;
    return spec;
}

inline std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::vector<uint8_t> data;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return data;
    }
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof(buf), f)) > 0) {
        data.insert(data.end(), buf, buf + got);
    }
    std::fclose(f);
    return data;
}

inline void WriteFile(const std::string &path, const void *data, size_t len)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(data, 1, len, f), len);
    std::fclose(f);
}

template <class T>
std::vector<uint8_t> Bytes(const std::vector<T> &samples)
{
    std::vector<uint8_t> out(samples.size() * sizeof(T));
    if (!out.empty()) {
        std::memcpy(out.data(), samples.data(), out.size());
    }
    return out;
}

// Polls a condition, pumping events between tries. Only a guard against hanging: the
// bound is far beyond any sane run time, also under emulation and sanitizers.
template <class Pred>
bool WaitFor(Pred pred)
{
    for (int i = 0; i < 60000; ++i) {
        if (pred()) {
            return true;
        }
        VYN_PumpEvents();
        VYN_Delay(1);
    }
    return pred();
}

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyn_audio_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        VYN_SetMainReady();
        VYN_OverrideSubsystemRoutines(4, &kAudioRoutines);
    }

    void TearDown() override
    {
        VYN_Quit();
        for (const std::string &file : files_) {
            unlink(file.c_str());
        }
        rmdir(dir_.c_str());
    }

    std::string TempFile(const char *name)
    {
        std::string path = dir_ + "/" + name;
        files_.push_back(path);
        return path;
    }

    // Starts audio on `driver` (hints set before the start are those the driver sees).
    bool StartAudio(const char *driver)
    {
        if (driver) {
            VYN_SetHint("VYN_AUDIO_DRIVER", driver);
        }
        return VYN_Init(VYN_INIT_AUDIO);
    }

    // Disk driver writing to a fresh file at a tenth of real time.
    void StartDisk(const char *timescale = "0.1")
    {
        output_ = TempFile("out.raw");
        VYN_SetHint("VYN_AUDIO_DISK_OUTPUT_FILE", output_.c_str());
        VYN_SetHint("VYN_AUDIO_DISK_TIMESCALE", timescale);
        ASSERT_TRUE(StartAudio("disk")) << VYN_GetError();
    }

    std::string dir_;
    std::string output_;
    std::vector<std::string> files_;
};

// Owns a stream for one test.
struct Stream {
    VYN_AudioStream *s = nullptr;
    Stream(const VYN_AudioSpec &src, const VYN_AudioSpec &dst) : s(VYN_CreateAudioStream(&src, &dst)) {}
    explicit Stream(VYN_AudioStream *stream) : s(stream) {}
    ~Stream() { VYN_DestroyAudioStream(s); }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    operator VYN_AudioStream *() const { return s; }
};

} // namespace audiotest
