// The path rules of storage containers on arbitrary bytes: a path the rules accept can never
// leave the container's root once joined to it, and the wildcard matcher stays in bounds.
#include "VYN_internal.h"
#include "io/storage/storage_internal.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// True when some '/'-separated component of `path` is "." or "..".
bool HasDotComponent(const std::string &path)
{
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('/', start);
        const std::string component = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component == "." || component == "..") {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

void CheckJoin(const char *root, const char *path)
{
    char *joined = VYN_JoinStoragePath(root, path);
    if (!joined) {
        return;
    }
    const size_t rootlen = std::strlen(root);
    // Stays below the root: starts with it, never continues with a separator (which would
    // make it absolute for an empty root), and keeps no climbing component.
    if (std::strncmp(joined, root, rootlen) != 0 || joined[rootlen] == '/' || joined[rootlen] == '\\' ||
        HasDotComponent(joined + rootlen)) {
        std::abort();
    }
    VYN_free(joined);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::string path = input.c_str(); // up to the first zero byte, as a C caller sees it

    if (VYN_CheckStoragePath(path.c_str())) {
        if (path.find('\\') != std::string::npos || HasDotComponent(path)) {
            std::abort();
        }
        CheckJoin("root/", path.c_str());
        CheckJoin("", path.c_str());
    }

    // Pattern and subject from the two halves of the input.
    const std::string pattern = path.substr(0, path.size() / 2);
    const std::string subject = path.substr(path.size() / 2);
    bool descend = false;
    const bool matched = VYN_StorageWildcardMatch(pattern.c_str(), subject.c_str(), &descend);
    if (matched && descend) {
        std::abort(); // a whole match leaves nothing below it to find
    }
    if (VYN_StorageWildcardMatch(subject.c_str(), subject.c_str(), &descend) &&
        subject.find_first_of("*?") == std::string::npos && descend) {
        std::abort();
    }
    if (subject.find_first_of("*?") == std::string::npos &&
        !VYN_StorageWildcardMatch(subject.c_str(), subject.c_str(), &descend)) {
        std::abort(); // a literal pattern always matches itself
    }
    return 0;
}
