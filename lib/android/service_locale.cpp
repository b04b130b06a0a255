/*
 * Fills one text buffer from the hint or, when the hint is unset, from the host, then splits it at
 * commas into language and country records. The pointer list, the records and a writable copy of
 * the text share a single allocation, and the parser cuts that copy into strings in place. A text
 * that is empty or all whitespace gives null and a count of 0.
 */
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "android/jni_internal.h"

// The user's preferred locales: the "VYN_PREFERRED_LOCALES" hint, or the host's list.

namespace {

constexpr size_t kLocaleTextSize = 128;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The host's comma-separated list, cut to fit; empty when there is none.
void HostLocales(char *buffer, size_t size)
{
    const Android_ActivityMethods *activity = Android_JNI_GetActivityMethods();
    if (!activity || !activity->get_preferred_locales) {
        return;
    }
    JNIEnv *env = Android_JNI_CurrentEnv();
    if (!env) {
        return;
    }
    jstring text = static_cast<jstring>(env->CallStaticObjectMethod(activity->activity_class,
                                                                    activity->get_preferred_locales));
    if (Android_JNI_CheckException(true) || !text) {
        return;
    }
    if (char *copy = Android_JNI_CopyString(env, text)) {
        VYN_strlcpy(buffer, copy, size);
        VYN_free(copy);
    }
    env->DeleteLocalRef(text);
}

} // namespace

VYN_Locale **VYN_GetPreferredLocales(int *count)
{
    int scratch;
    if (!count) {
        count = &scratch;
    }
    *count = 0;

    char text[kLocaleTextSize] = "";
    // A hint that is set but blank still wins: the host is not asked and the result is null.
    if (const char *hint = VYN_GetHint("VYN_PREFERRED_LOCALES")) {
        VYN_strlcpy(text, hint, sizeof(text));
    } else {
        HostLocales(text, sizeof(text));
    }
    const char *rest = text;
    while (IsSpace(*rest)) {
        ++rest;
    }
    if (!*rest) {
        return nullptr;
    }

    // One record per comma plus one: "en_US, fr" gives n = 2, with languages "en" and "fr",
    // country "US" for the first and null for the second.
    size_t n = 1;
    for (const char *p = rest; *p; ++p) {
        n += *p == ',';
    }
    const size_t length = VYN_strlen(rest);
    const size_t pointer_bytes = (n + 1) * sizeof(VYN_Locale *);
    const size_t record_bytes = n * sizeof(VYN_Locale);
    // The zero fill supplies the null pointer that ends the list at index n, and the null country
    // of an entry without an underscore.
    char *block = static_cast<char *>(VYN_calloc(1, pointer_bytes + record_bytes + length + 1));
    if (!block) {
        return nullptr;
    }
    VYN_Locale **list = reinterpret_cast<VYN_Locale **>(block);
    VYN_Locale *records = reinterpret_cast<VYN_Locale *>(block + pointer_bytes);
    char *copy = block + pointer_bytes + record_bytes;
    VYN_memcpy(copy, rest, length + 1);

    size_t current = 0;
    list[0] = &records[0];
    char *p = copy;
    for (;;) {
        while (IsSpace(*p)) {
            ++p;
        }
        if (!*p) {
            break;
        }
        records[current].language = p;
        bool next_record = false;
        for (; *p; ++p) {
            if (*p == '_') {
                *p = '\0';
                records[current].country = p + 1;
            } else if (IsSpace(*p)) {
                *p = '\0';
            } else if (*p == ',') {
                *p++ = '\0';
                // p already stands past the comma here, so the outer loop resumes at the next
                // entry.
                ++current;
                list[current] = &records[current];
                next_record = true;
                break;
            }
        }
        if (!next_record) {
            break;
        }
    }
    *count = static_cast<int>(n);
    return list;
}
