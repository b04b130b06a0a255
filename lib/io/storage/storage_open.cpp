// Opening containers: the title and user driver tables, the choice by hint, file storage.
#include "VYN_internal.h"
#include "io/storage/storage_internal.h"

namespace {

const VYN_TitleStorageBootstrap *const kTitleDrivers[] = { &VYN_GenericTitleStorage };
const VYN_UserStorageBootstrap *const kUserDrivers[] = { &VYN_GenericUserStorage };

// Walks the comma-separated hint value; `open` tries one driver and returns the container.
// Names must match a driver's name in full, ignoring case.
template <class Bootstrap, size_t N, class Open>
VYN_Storage *OpenFromHint(const char *hint, const Bootstrap *const (&drivers)[N], const char *kind, Open open)
{
    const char *name = hint;
    while (*name) {
        const char *end = VYN_strchr(name, ',');
        const size_t len = end ? static_cast<size_t>(end - name) : VYN_strlen(name);
        for (const Bootstrap *driver : drivers) {
            if (VYN_strlen(driver->name) == len && VYN_strncasecmp(driver->name, name, len) == 0) {
                VYN_Storage *storage = open(driver);
                if (storage) {
                    VYN_LogBackendChoice(kind, driver->name);
                    return storage;
                }
            }
        }
        if (!end) {
            break;
        }
        name = end + 1;
    }
    VYN_SetError("%s not available", hint);
    return nullptr;
}

char *DupHint(const char *name)
{
    const char *value = VYN_GetHint(name);
    return value ? VYN_strdup(value) : nullptr;
}

} // namespace

VYN_Storage *VYN_OpenTitleStorage(const char *override, VYN_PropertiesID props)
{
    auto open = [&](const VYN_TitleStorageBootstrap *driver) { return driver->create(override, props); };
    // A copy: the hint store may replace the value while the drivers are tried.
    vyn::MallocPtr<char> hint(DupHint(VYN_HINT_STORAGE_TITLE_DRIVER));
    if (hint && *hint.get()) {
        return OpenFromHint(hint.get(), kTitleDrivers, "title_storage", open);
    }
    VYN_Storage *storage = open(&VYN_GenericTitleStorage);
    if (!storage) {
        VYN_SetError("No available title storage driver");
        return nullptr;
    }
    VYN_LogBackendChoice("title_storage", VYN_GenericTitleStorage.name);
    return storage;
}

VYN_Storage *VYN_OpenUserStorage(const char *org, const char *app, VYN_PropertiesID props)
{
    auto open = [&](const VYN_UserStorageBootstrap *driver) { return driver->create(org, app, props); };
    // A copy: the hint store may replace the value while the drivers are tried.
    vyn::MallocPtr<char> hint(DupHint(VYN_HINT_STORAGE_USER_DRIVER));
    if (hint && *hint.get()) {
        return OpenFromHint(hint.get(), kUserDrivers, "user_storage", open);
    }
    VYN_Storage *storage = open(&VYN_GenericUserStorage);
    if (!storage) {
        VYN_SetError("No available user storage driver");
        return nullptr;
    }
    VYN_LogBackendChoice("user_storage", VYN_GenericUserStorage.name);
    return storage;
}

VYN_Storage *VYN_OpenFileStorage(const char *path)
{
    return VYN_OpenGenericFileStorage(path);
}
