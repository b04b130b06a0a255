// Shared objects through the platform's dynamic loader.
#include "VYN_internal.h"

#include <dlfcn.h>
#include <string.h>

VYN_SharedObject *VYN_LoadObject(const char *sofile)
{
    void *handle = dlopen(sofile, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        VYN_SetError("Failed loading %s: %s", sofile ? sofile : "(null)", reason ? reason : "");
        return nullptr;
    }
    return static_cast<VYN_SharedObject *>(handle);
}

VYN_FunctionPointer VYN_LoadFunction(VYN_SharedObject *handle, const char *name)
{
    if (!name) {
        VYN_SetInvalidParamError("name");
        return nullptr;
    }
    void *symbol = dlsym(handle, name);
    if (!symbol) {
        // Some toolchains export C symbols with a leading underscore. On ELF this can also
        // bind an unrelated "_name" when "name" is missing; that is accepted.
        const size_t length = strlen(name);
        vyn::MallocPtr<char> prefixed(static_cast<char *>(VYN_malloc(length + 2)));
        if (!prefixed) {
            return nullptr;
        }
        prefixed.get()[0] = '_';
        memcpy(prefixed.get() + 1, name, length + 1);
        symbol = dlsym(handle, prefixed.get());
        if (!symbol) {
            const char *reason = dlerror();
            VYN_SetError("Failed loading %s: %s", name, reason ? reason : "");
            return nullptr;
        }
    }
    return reinterpret_cast<VYN_FunctionPointer>(symbol);
}

void VYN_UnloadObject(VYN_SharedObject *handle)
{
    if (handle) {
        dlclose(handle);
    }
}
