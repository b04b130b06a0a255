/*
 * Validates, stores and resolves application metadata. Writes pass a key check and go straight to
 * the global property group. Reads pass the same check, then try a hint, the stored property, the
 * platform's package name and a built-in default, as far as the key has such sources. The package
 * name is cached behind a spin lock until VYN_QuitMetadata drops it.
 */
#include "VYN_internal.h"

#include <atomic>
#include <string.h>

#include "android/jni_bridge.h"

// Application metadata: string properties of the global group under seven keys, with
// hint and platform fallbacks on read.

namespace {

const char *const kMetadataKeys[] = {
    VYN_PROP_APP_METADATA_NAME_STRING,      VYN_PROP_APP_METADATA_VERSION_STRING,
    VYN_PROP_APP_METADATA_IDENTIFIER_STRING, VYN_PROP_APP_METADATA_CREATOR_STRING,
    VYN_PROP_APP_METADATA_COPYRIGHT_STRING, VYN_PROP_APP_METADATA_URL_STRING,
    VYN_PROP_APP_METADATA_TYPE_STRING,
};

bool IsMetadataKey(const char *name)
{
    if (!name || !*name) {
        return false;
    }
    for (const char *key : kMetadataKeys) {
        if (strcmp(name, key) == 0) {
            return true;
        }
    }
    return false;
}

bool IsSet(const char *text)
{
    return text && *text;
}

// The platform's application name (the package name), asked for once until VYN_Quit;
// a host without an answer is not asked again either.
std::atomic_flag g_app_name_lock = ATOMIC_FLAG_INIT;
bool g_app_name_fetched = false;
char *g_app_name = nullptr;

class AppNameLock {
public:
    // Busy-waits and is not recursive: a thread that takes it twice spins forever.
    AppNameLock()
    {
        while (g_app_name_lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~AppNameLock() { g_app_name_lock.clear(std::memory_order_release); }
};

// The cache keeps ownership: callers must not free the result or use it after VYN_QuitMetadata.
const char *PlatformAppName()
{
    AppNameLock lock;
    if (!g_app_name_fetched) {
        g_app_name = Android_JNI_GetPackageName();
        g_app_name_fetched = true;
    }
    return g_app_name;
}

} // namespace

void VYN_QuitMetadata(void)
{
    AppNameLock lock;
    VYN_free(g_app_name);
    g_app_name = nullptr;
    // Without this reset, the next read would return the null set above instead of asking the
    // platform again.
    g_app_name_fetched = false;
}

bool VYN_SetAppMetadata(const char *appname, const char *appversion, const char *appidentifier)
{
    VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING, appname);
    VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_VERSION_STRING, appversion);
    VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_IDENTIFIER_STRING, appidentifier);
    return true;
}

bool VYN_SetAppMetadataProperty(const char *name, const char *value)
{
    if (!IsMetadataKey(name)) {
        return VYN_SetInvalidParamError("name");
    }
    return VYN_SetStringProperty(VYN_GetGlobalProperties(), name, value);
}

const char *VYN_GetAppMetadataProperty(const char *name)
{
    if (!IsMetadataKey(name)) {
        VYN_SetInvalidParamError("name");
        return nullptr;
    }

    // A non-empty hint beats the stored property: with VYN_APP_NAME "Foo" and a stored name "Bar",
    // the result is "Foo". An empty hint counts as unset.
    const char *value = nullptr;
    if (strcmp(name, VYN_PROP_APP_METADATA_NAME_STRING) == 0) {
        value = VYN_GetHint("VYN_APP_NAME");
    } else if (strcmp(name, VYN_PROP_APP_METADATA_IDENTIFIER_STRING) == 0) {
        value = VYN_GetHint("VYN_APP_ID");
    }
    if (IsSet(value)) {
        return value;
    }

    // Only the name and type keys replace a null or empty value below; the other five return the
    // property as it is, null when unset.
    value = VYN_GetStringProperty(VYN_GetGlobalProperties(), name, nullptr);
    if (strcmp(name, VYN_PROP_APP_METADATA_NAME_STRING) == 0) {
        if (!IsSet(value)) {
            value = PlatformAppName();
        }
        if (!IsSet(value)) {
            value = "VYN Application";
        }
    } else if (strcmp(name, VYN_PROP_APP_METADATA_TYPE_STRING) == 0) {
        if (!IsSet(value)) {
            value = "application";
        }
    }
    return value;
}
