// Every public header also compiles as C++ (pedantic, warnings as errors) next to the C11 unit.
#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include <gtest/gtest.h>

extern "C" int vyn_header_c11_version(void);

TEST(PublicHeaders, CompileAsC11AndCxxWithTheSameVersion)
{
    EXPECT_EQ(vyn_header_c11_version(), VYN_VERSION);
    EXPECT_EQ(VYN_VERSION, VYN_VERSIONNUM(VYN_MAJOR_VERSION, VYN_MINOR_VERSION, VYN_MICRO_VERSION));
}
