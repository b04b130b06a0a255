// The path rules of storage containers and the join of container paths to generic roots.
#include "VYN_internal.h"
#include "io/storage/storage_internal.h"

bool VYN_CheckStoragePath(const char *path)
{
    if (VYN_strchr(path, '\\')) {
        return VYN_SetError("Windows-style path separators ('\\') not permitted, use '/' instead.");
    }
    const char *component = path;
    for (;;) {
        const char *end = VYN_strchr(component, '/');
        const size_t len = end ? static_cast<size_t>(end - component) : VYN_strlen(component);
        // Only whole components count: "..foo" and "a.b" are ordinary names.
        if ((len == 1 && component[0] == '.') || (len == 2 && component[0] == '.' && component[1] == '.')) {
            return VYN_SetError("Relative paths not permitted");
        }
        if (!end) {
            return true;
        }
        component = end + 1;
    }
}

char *VYN_JoinStoragePath(const char *root, const char *path)
{
    // Dropping only one separator would let "//etc/passwd" turn into an absolute path
    // below an empty root; no leading separator may survive.
    while (*path == '/' || *path == '\\') {
        ++path;
    }
    const size_t rootlen = VYN_strlen(root);
    const size_t pathlen = VYN_strlen(path);
    char *joined = static_cast<char *>(VYN_malloc(rootlen + pathlen + 1));
    if (joined) {
        VYN_memcpy(joined, root, rootlen);
        VYN_memcpy(joined + rootlen, path, pathlen + 1);
    }
    return joined;
}
