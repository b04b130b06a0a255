// Globbing through a container: a walk over its enumerate and info operations with the
// wildcard rules of the filesystem's glob.
#include "VYN_internal.h"
#include "io/storage/storage_internal.h"
#include "platform/stdlib/stdlib_internal.h"

namespace {

// Writes 1 to 4 bytes without a terminator and returns how many, so `out` needs room for 4. U+00E9
// takes the second branch: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
size_t EncodeUTF8(uint32_t cp, char *out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Full case folding of a UTF-8 string; newly allocated.
char *FoldCase(const char *str)
{
    const size_t len = VYN_strlen(str);
    // One code point folds to at most 3, each at most 4 bytes, from at least 1 input byte.
    char *folded = static_cast<char *>(VYN_malloc(len * 12 + 1));
    if (!folded) {
        return nullptr;
    }
    char *out = folded;
    const char *in = str;
    size_t left = len;
    while (left > 0) {
        const char *before = in;
        // Moves `in` past the character it read; `left` is then lowered by the same distance, so
        // both always describe the unread rest.
        const uint32_t cp = VYN_DecodeUTF8(&in, left);
        left -= static_cast<size_t>(in - before);
        uint32_t mapped[3];
        const int n = VYN_CaseFoldCodepoint(cp, mapped);
        for (int i = 0; i < n; ++i) {
            out += EncodeUTF8(mapped[i], out);
        }
        // Without progress `left` would never reach 0, so this ends the loop.
        if (in == before) {
            break;
        }
    }
    *out = '\0';
    return folded;
}

// Adds no separator: callers pass a first part that is empty or already ends in '/', or "/" as the
// second part.
char *Concat(const char *a, const char *b)
{
    const size_t alen = VYN_strlen(a);
    const size_t blen = VYN_strlen(b);
    char *result = static_cast<char *>(VYN_malloc(alen + blen + 1));
    if (result) {
        VYN_memcpy(result, a, alen);
        // The extra byte copies the terminator of `b`.
        VYN_memcpy(result + alen, b, blen + 1);
    }
    return result;
}

struct GlobState {
    VYN_Storage *storage;
    const char *pattern;    // folded already when matching ignores case
    bool fold;
    char **found;           // owned strings, in the order they were found
    int count;
    int capacity;
    size_t bytes;           // total string bytes including terminators
};

// Takes ownership of `relative` only when it returns true; on failure the caller still has to free
// it.
bool Append(GlobState *state, char *relative)
{
    if (state->count == state->capacity) {
        // Grows 16, 32, 64 and so on. A failed realloc leaves the old array valid, so the strings
        // found so far can still be freed.
        const int capacity = state->capacity ? state->capacity * 2 : 16;
        void *grown = VYN_realloc(state->found, sizeof(char *) * static_cast<size_t>(capacity));
        if (!grown) {
            return false;
        }
        state->found = static_cast<char **>(grown);
        state->capacity = capacity;
    }
    state->found[state->count++] = relative;
    // Must count exactly what Pack copies, since Pack sizes its block from this sum.
    state->bytes += VYN_strlen(relative) + 1;
    return true;
}

bool Walk(GlobState *state, const char *container_dir, const char *relative_dir);

struct WalkFrame {
    GlobState *state;
    const char *relative_dir; // prefix of the results below this directory ("" or ending in '/')
};

// Handles one entry: match it, keep it if it matches, then go below it if something there could
// match. Two paths are built, one relative to the glob's start for matching and results, and one
// within the container for the driver. Running out of memory or a failed walk below returns
// VYN_ENUM_FAILURE to the enumeration.
VYN_EnumerationResult VYNCALL OnEntry(void *userdata, const char *dirname, const char *fname)
{
    WalkFrame *frame = static_cast<WalkFrame *>(userdata);
    GlobState *state = frame->state;

    vyn::MallocPtr<char> relative(Concat(frame->relative_dir, fname));
    if (!relative) {
        return VYN_ENUM_FAILURE;
    }
    bool matched = true;
    // Without a pattern both flags stay true, so every entry is kept and every directory entered.
    bool descend = true;
    if (state->pattern) {
        vyn::MallocPtr<char> folded;
        const char *subject = relative.get();
        if (state->fold) {
            // Only the text being compared is folded; the result keeps the spelling the container
            // gave.
            folded.reset(FoldCase(subject));
            if (!folded) {
                return VYN_ENUM_FAILURE;
            }
            subject = folded.get();
        }
        matched = VYN_StorageWildcardMatch(state->pattern, subject, &descend);
    }
    if (matched) {
        char *kept = VYN_strdup(relative.get());
        if (!kept || !Append(state, kept)) {
            VYN_free(kept);
            return VYN_ENUM_FAILURE;
        }
    }
    if (descend) {
        // `dirname` and `fname` are joined as they stand, so the driver's enumerate has to pass a
        // directory name that is empty or ends in a separator.
        vyn::MallocPtr<char> container_path(Concat(dirname, fname));
        if (!container_path) {
            return VYN_ENUM_FAILURE;
        }
        VYN_PathInfo info;
        VYN_zero(info);
        // An entry whose information cannot be read is simply not entered; it does not fail the
        // glob.
        if (state->storage->iface.info &&
            state->storage->iface.info(state->storage->userdata, container_path.get(), &info) &&
            info.type == VYN_PATHTYPE_DIRECTORY) {
            vyn::MallocPtr<char> below(Concat(relative.get(), "/"));
            if (!below || !Walk(state, container_path.get(), below.get())) {
                return VYN_ENUM_FAILURE;
            }
        }
    }
    return VYN_ENUM_CONTINUE;
}

// Calls OnEntry for the entries of one directory, and OnEntry calls back here for subdirectories,
// so depth uses the stack. The frame can live on the stack because it is needed only while
// enumerate runs.
bool Walk(GlobState *state, const char *container_dir, const char *relative_dir)
{
    WalkFrame frame = { state, relative_dir };
    return state->storage->iface.enumerate(state->storage->userdata, container_dir, OnEntry, &frame);
}

// count + 1 pointers (the last null) followed by the strings, in one allocation.
char **Pack(const GlobState *state)
{
    // For "a" and "b/c" this is 3 pointers, followed by 2 + 4 string bytes. The pointers come
    // first, so they have the alignment of the allocation, and one VYN_free releases everything.
    const size_t table = sizeof(char *) * (static_cast<size_t>(state->count) + 1);
    char **result = static_cast<char **>(VYN_malloc(table + state->bytes));
    if (!result) {
        return nullptr;
    }
    char *strings = reinterpret_cast<char *>(result) + table;
    for (int i = 0; i < state->count; ++i) {
        const size_t len = VYN_strlen(state->found[i]) + 1;
        VYN_memcpy(strings, state->found[i], len);
        result[i] = strings;
        strings += len;
    }
    result[state->count] = nullptr;
    return result;
}

} // namespace

// Compares from left to right and remembers only the last '*', so no recursion is needed. For "*b"
// and "abb", 'a' is swallowed, the first 'b' matches, the pattern ends too early, and the '*'
// takes one more character, so the last 'b' fits.
bool VYN_StorageWildcardMatch(const char *pattern, const char *str, bool *descend)
{
    const char *pch = pattern;
    const char *sch = str;
    const char *pattern_backtrack = nullptr;
    const char *str_backtrack = nullptr;
    *descend = false;

    while (*sch) {
        if (*pch == '*') {
            pattern_backtrack = ++pch;
            str_backtrack = sch;
        } else if (*pch == '?' && *sch != '/') {
            ++pch;
            ++sch;
        } else if (*pch == *sch) {
            // A literal '/' closes the component: a '*' before it cannot reach past it.
            if (*pch == '/') {
                // Forgetting the '*' also keeps later mismatches from reopening a component
                // already matched.
                pattern_backtrack = str_backtrack = nullptr;
            }
            ++pch;
            ++sch;
        } else if (pattern_backtrack && *str_backtrack != '/') {
            // Let the last '*' swallow one more character and try again.
            pch = pattern_backtrack;
            sch = ++str_backtrack;
        } else {
            return false;
        }
    }
    // Trailing stars may match nothing, so "ab*" matches "ab".
    while (*pch == '*') {
        ++pch;
    }
    *descend = (*pch == '/');
    return *pch == '\0';
}

char **VYN_GlobStorageTree(VYN_Storage *storage, const char *path, const char *pattern, VYN_GlobFlags flags,
                           int *count)
{
    *count = 0;
    // "sub/" and "sub" name the same directory.
    vyn::MallocPtr<char> base(VYN_strdup(path));
    if (!base) {
        return nullptr;
    }
    size_t len = VYN_strlen(base.get());
    // Keeps at least one character, so "/" stays as it is.
    while (len >= 2 && (base.get()[len - 1] == '/' || base.get()[len - 1] == '\\')) {
        base.get()[--len] = '\0';
    }

    vyn::MallocPtr<char> folded_pattern;
    // A null pattern has nothing to fold, so the flag is ignored then.
    const bool fold = (flags & VYN_GLOB_CASEINSENSITIVE) != 0 && pattern;
    if (fold) {
        folded_pattern.reset(FoldCase(pattern));
        if (!folded_pattern) {
            return nullptr;
        }
        // `folded_pattern` owns this text and has to live until the walk is over.
        pattern = folded_pattern.get();
    }

    GlobState state = {};
    state.storage = storage;
    state.pattern = pattern;
    state.fold = fold;
    const bool ok = Walk(&state, base.get(), "");
    // A failed walk gives null rather than a partial list, and `*count` stays 0. No match is still
    // a success: a list holding only the closing null.
    char **result = ok ? Pack(&state) : nullptr;
    if (result) {
        *count = state.count;
    }
    // Pack copied the strings, so the originals are freed on success and failure alike.
    for (int i = 0; i < state.count; ++i) {
        VYN_free(state.found[i]);
    }
    VYN_free(state.found);
    return result;
}
