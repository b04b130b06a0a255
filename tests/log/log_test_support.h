// Helpers shared by the logging tests: a capturing output function and a standard-error
// redirection.
#pragma once

#include <VYN.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace vyn_test {

// Case texts as they appear in test names: letters and digits kept, the rest escaped.
inline std::string Printable(const char *text)
{
    if (!text) {
        return "(unset)";
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out = "'";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        const unsigned char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += 'x';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + "'";
}

struct LoggedMessage {
    int category;
    VYN_LogPriority priority;
    std::string text;
};

// Collects every delivered message.
class LogCapture {
public:
    static void VYNCALL Output(void *userdata, int category, VYN_LogPriority priority, const char *message)
    {
        auto *self = static_cast<LogCapture *>(userdata);
        std::lock_guard<std::mutex> guard(self->mutex_);
        self->messages_.push_back({category, priority, message});
    }

    void Install() { VYN_SetLogOutputFunction(Output, this); }

    std::vector<LoggedMessage> Take()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<LoggedMessage> out;
        out.swap(messages_);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<LoggedMessage> messages_;
};

// Sends file descriptor 2 to a temporary file for the object's lifetime; Text() returns what
// was written so far.
class StderrRedirect {
public:
    StderrRedirect()
    {
        fflush(stderr);
        file_ = tmpfile();
        saved_ = dup(STDERR_FILENO);
        if (file_ && saved_ >= 0) {
            dup2(fileno(file_), STDERR_FILENO);
        }
    }
    ~StderrRedirect()
    {
        Restore();
        if (file_) {
            fclose(file_);
        }
    }
    void Restore()
    {
        if (saved_ >= 0) {
            fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    std::string Text()
    {
        fflush(stderr);
        std::string text;
        if (!file_) {
            return text;
        }
        rewind(file_);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file_)) > 0) {
            text.append(buffer, n);
        }
        fseek(file_, 0, SEEK_END);
        return text;
    }

private:
    FILE *file_ = nullptr;
    int saved_ = -1;
};

// Every logging case starts from a freshly shut-down library with no DEBUG_INVOCATION and
// no "VYN_LOGGING" in the library's environment.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Also out of the process environment, which seeds the library's after VYN_Quit.
        unsetenv("DEBUG_INVOCATION");
        unsetenv("VYN_LOGGING");
        VYN_Quit();
        VYN_UnsetEnvironmentVariable(VYN_GetEnvironment(), "DEBUG_INVOCATION");
        VYN_UnsetEnvironmentVariable(VYN_GetEnvironment(), "VYN_LOGGING");
        VYN_ResetLogPriorities();
    }
    void TearDown() override
    {
        VYN_SetLogOutputFunction(VYN_GetDefaultLogOutputFunction(), nullptr);
        VYN_Quit();
    }
};

} // namespace vyn_test
