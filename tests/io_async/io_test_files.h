// A scratch directory of real files for the I/O tests, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Makes a uniquely named directory under the system's temporary path and deletes it, with its
// contents, when the object dies. Check ok() first: if creation failed, path_ stays empty and
// names would resolve from the root. Copying is disabled because two owners would both delete the
// directory.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vyn-io-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // mkdtemp fills in the X's in place, so it needs a writable, terminated copy.
        if (mkdtemp(buf.data())) {
            path_ = buf.data();
        }
    }
    ~ScratchDir()
    {
        // With an error code, remove_all reports failure without throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ec);
        }
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    std::string Write(const std::string &name, const std::string &bytes) const
    {
        const std::string full = *this / name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }

    std::string Read(const std::string &name) const
    {
        std::ifstream in(*this / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

// Distinct bytes, so a read at the wrong offset cannot pass for the right one.
inline std::string PatternBytes(size_t size, uint8_t seed = 0)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The term i / 251 breaks the 256-byte period: with seed 0, byte 0 is 0 but byte 256 is 1.
        bytes[i] = static_cast<char>((i * 131 + seed + i / 251) & 0xFF);
    }
    return bytes;
}
