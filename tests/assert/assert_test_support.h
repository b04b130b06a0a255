// Shared by the assertion tests: a fixture that starts from a shut-down library with the
// default handler, and a site helper.
#pragma once

#include <VYN.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vyn_test {

// Case texts as they appear in test names: letters and digits kept, the rest escaped.
inline std::string Printable(const std::string &text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out = "'";
    for (unsigned char c : text) {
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

class AssertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("VYN_ASSERT");
        VYN_Quit();
        VYN_SetAssertionHandler(nullptr, nullptr);
        VYN_ResetAssertionReport();
    }
    void TearDown() override
    {
        VYN_SetAssertionHandler(nullptr, nullptr);
        VYN_ResetAssertionReport();
        VYN_SetLogOutputFunction(VYN_GetDefaultLogOutputFunction(), nullptr);
        VYN_Quit();
    }
};

// Counts calls and answers with a fixed state.
struct CountingHandler {
    int calls = 0;
    VYN_AssertState answer = VYN_ASSERTION_IGNORE;
    const VYN_AssertData *last = nullptr;

    static VYN_AssertState VYNCALL Handle(const VYN_AssertData *data, void *userdata)
    {
        auto *self = static_cast<CountingHandler *>(userdata);
        ++self->calls;
        self->last = data;
        return self->answer;
    }
    void Install() { VYN_SetAssertionHandler(Handle, this); }
};

} // namespace vyn_test
