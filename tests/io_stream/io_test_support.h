// Scratch directories and files on this machine's real filesystem for the I/O tests.
#pragma once

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace iotest {

// A fresh directory below the system's temporary directory, removed with its contents.
class ScratchDir {
public:
    ScratchDir()
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vyn_io_XXXXXX";
        // mkdtemp rewrites the trailing X characters in place, so it needs a writable buffer.
        // path_ is set only on success; an empty path_ is what ok() reports as failure and what
        // stops the destructor from deleting anything.
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~ScratchDir()
    {
        if (!path_.empty()) {
            // FTW_DEPTH visits the contents before their directory, because remove() refuses a
            // directory that still has entries. FTW_PHYS doesn't follow symbolic links, so the
            // walk stays inside the scratch tree.
            nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &rel) const { return path_ + "/" + rel; }
    bool ok() const { return !path_.empty(); }

private:
    static int RemoveEntry(const char *p, const struct stat *, int, struct FTW *) { return remove(p); }
    std::string path_;
};

inline bool WriteFile(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // buffered bytes that could not go out.
    return fclose(f) == 0 && ok;
}

// A file that can't be opened gives the same empty string as an empty file.
inline std::string ReadFile(const std::string &path)
{
    std::string out;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
        out.append(buf, n);
    }
    fclose(f);
    return out;
}

inline bool MakeDir(const std::string &path)
{
    return mkdir(path.c_str(), 0770) == 0;
}

} // namespace iotest
