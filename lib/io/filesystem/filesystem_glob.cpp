#include "VYN_internal.h"

#include "io/filesystem/asset_tree.h"
#include "io/filesystem/filesystem_glob_internal.h"
#include "io/filesystem/filesystem_internal.h"
#include "platform/stdlib/stdlib_internal.h"

// Globbing a directory tree with '*' and '?' wildcards.

namespace {

struct GlobState {
    const char *pattern; // folded when matching ignores case; NULL matches everything
    bool fold;
    size_t cut;          // length of the top directory's name, dropped from every result
    VYN_IOStream *results;
    int count;
};

// Directories are descended into only when they are real directories: a symbolic link is
// listed but not followed, so a link back up the tree cannot make the walk endless.
bool IsDescendableDirectory(const char *path)
{
    VYN_PathInfo info = {};
    vyn::MallocPtr<char> resolved(FS_ResolvePath(path));
    if (resolved && FS_StatPath(resolved.get(), &info, false)) {
        return info.type == VYN_PATHTYPE_DIRECTORY;
    }
    // Not on disk: the packaged assets have no links.
    return VYN_GetPathInfo(path, &info) && info.type == VYN_PATHTYPE_DIRECTORY;
}

VYN_EnumerationResult VYNCALL GlobEntry(void *userdata, const char *dirname, const char *fname)
{
    GlobState *g = static_cast<GlobState *>(userdata);
    char *full = nullptr;
    if (VYN_asprintf(&full, "%s%s", dirname, fname) < 0 || !full) {
        return VYN_ENUM_FAILURE;
    }
    vyn::MallocPtr<char> owned(full);
    const size_t full_length = VYN_strlen(full);
    const char *relative = full + (g->cut < full_length ? g->cut : full_length);

    bool matched = true;
    bool descend = true;
    if (g->pattern) {
        // Fold only the relative part: folding can change the byte length of the prefix.
        vyn::MallocPtr<char> folded(g->fold ? FS_CaseFold(relative) : nullptr);
        if (g->fold && !folded) {
            return VYN_ENUM_FAILURE;
        }
        matched = FS_WildcardMatch(g->pattern, folded ? folded.get() : relative, &descend);
    }
    if (matched) {
        const size_t len = VYN_strlen(relative) + 1;
        if (VYN_WriteIO(g->results, relative, len) != len) {
            return VYN_ENUM_FAILURE;
        }
        ++g->count;
    }
    if (descend && IsDescendableDirectory(full)) {
        if (!VYN_EnumerateDirectory(full, GlobEntry, g)) {
            return VYN_ENUM_FAILURE;
        }
    }
    return VYN_ENUM_CONTINUE;
}

// One allocation: count + 1 pointers, then the strings they point at.
char **PackResults(VYN_IOStream *results, int count)
{
    const int64_t bytes = VYN_GetIOSize(results);
    if (bytes < 0) {
        return nullptr;
    }
    const size_t table = (static_cast<size_t>(count) + 1) * sizeof(char *);
    char **list = static_cast<char **>(VYN_malloc(table + static_cast<size_t>(bytes)));
    if (!list) {
        return nullptr;
    }
    char *strings = reinterpret_cast<char *>(list) + table;
    if (bytes > 0) {
        const void *data = VYN_GetPointerProperty(VYN_GetIOProperties(results),
                                                  VYN_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr);
        if (!data) {
            VYN_free(list);
            return nullptr;
        }
        VYN_memcpy(strings, data, static_cast<size_t>(bytes));
    }
    char *p = strings;
    for (int i = 0; i < count; ++i) {
        list[i] = p;
        p += VYN_strlen(p) + 1;
    }
    list[count] = nullptr;
    return list;
}

} // namespace

char *FS_CaseFold(const char *text)
{
    size_t remaining = VYN_strlen(text);
    // A source byte folds to at most 12 bytes (three 4-byte code points for a 1-byte input
    // would be the worst conceivable case).
    char *out = static_cast<char *>(VYN_malloc(remaining * 12 + 1));
    if (!out) {
        return nullptr;
    }
    char *dst = out;
    const char *src = text;
    while (remaining > 0) {
        const uint32_t c = VYN_StepUTF8(&src, &remaining);
        if (c == 0) {
            break;
        }
        uint32_t folded[3];
        const int n = VYN_CaseFoldCodepoint(c, folded);
        for (int i = 0; i < n; ++i) {
            dst = VYN_UCS4ToUTF8(folded[i], dst);
        }
    }
    *dst = '\0';
    return out;
}

bool FS_WildcardMatch(const char *pattern, const char *str, bool *descend)
{
    const char *p = pattern;
    const char *s = str;
    const char *star_p = nullptr; // pattern just after the last '*'
    const char *star_s = nullptr; // where that '*''s run ends so far
    while (*s) {
        if (*p == '*') {
            star_p = ++p;
            star_s = s;
        } else if (*p == '?' && *s != '/') {
            ++p;
            ++s;
        } else if (*p != '\0' && *p == *s) {
            if (*s == '/') {
                star_p = nullptr; // a literal '/' ends what the last '*' may cover
            }
            ++p;
            ++s;
        } else if (star_p && *star_s != '/') {
            // Let the last '*' take one more character and try again from there.
            s = ++star_s;
            p = star_p;
        } else {
            *descend = false;
            return false;
        }
    }
    while (*p == '*') {
        ++p;
    }
    *descend = *p == '/';
    return *p == '\0';
}

char **VYN_GlobDirectory(const char *path, const char *pattern, VYN_GlobFlags flags, int *count)
{
    if (count) {
        *count = 0;
    }
    if (!path) {
        VYN_SetInvalidParamError("path");
        return nullptr;
    }
    size_t len = VYN_strlen(path);
    if (len >= 2) {
        while (len > 1 && (path[len - 1] == '/' || path[len - 1] == '\\')) {
            --len;
        }
    }
    vyn::MallocPtr<char> base(VYN_strndup(path, len));
    if (!base) {
        return nullptr;
    }
    const bool fold = (flags & VYN_GLOB_CASEINSENSITIVE) != 0 && pattern;
    vyn::MallocPtr<char> folded_pattern(fold ? FS_CaseFold(pattern) : nullptr);
    if (fold && !folded_pattern) {
        return nullptr;
    }
    GlobState g = {};
    g.pattern = fold ? folded_pattern.get() : pattern;
    g.fold = fold;
    // The enumeration hands out the path with exactly one trailing '/': that whole prefix goes.
    g.cut = len == 0 ? 0 : (base.get()[len - 1] == '/' ? len : len + 1);
    g.results = VYN_IOFromDynamicMem();
    if (!g.results) {
        return nullptr;
    }
    char **list = nullptr;
    if (VYN_EnumerateDirectory(base.get(), GlobEntry, &g)) {
        list = PackResults(g.results, g.count);
    }
    VYN_CloseIO(g.results);
    if (list && count) {
        *count = g.count;
    }
    return list;
}
