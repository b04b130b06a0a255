// A scratch internal-storage directory and package installed as the Java host's answers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VYN_internal.h"
#include "io/android/android_io_host.h"
#include "../io_stream/io_test_support.h"

namespace fstest {

inline int g_java_assets_token;

class FilesystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.ok());
        internal = root / "files";
        ASSERT_TRUE(iotest::MakeDir(internal));
        InstallHost(nullptr);
    }
    void TearDown() override
    {
        Android_IO_SetHostDouble(nullptr);
        VYN_Quit();
    }

    // Installs the double with internal storage and, when given, a package path.
    void InstallHost(const char *package)
    {
        package_path = package ? package : "";
        Android_IOHostDouble host = {};
        host.internal_storage_path = internal.c_str();
        host.package_resource_path = package ? package_path.c_str() : nullptr;
        host.java_asset_manager = &g_java_assets_token;
        Android_IO_SetHostDouble(&host);
    }

    std::string In(const std::string &rel) const { return internal + "/" + rel; }

    iotest::ScratchDir root;
    std::string internal;
    std::string package_path;
};

inline std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Collects glob results (and frees them); checks the list's shape on the way.
inline std::vector<std::string> Glob(const char *path, const char *pattern, VYN_GlobFlags flags = 0,
                                     bool *ok = nullptr)
{
    int count = -1;
    char **list = VYN_GlobDirectory(path, pattern, flags, &count);
    std::vector<std::string> out;
    if (ok) {
        *ok = list != nullptr;
    }
    if (!list) {
        EXPECT_EQ(count, 0);
        return out;
    }
    for (int i = 0; i < count; ++i) {
        out.emplace_back(list[i]);
    }
    EXPECT_EQ(list[count], nullptr);
    VYN_free(list);
    return out;
}

} // namespace fstest
