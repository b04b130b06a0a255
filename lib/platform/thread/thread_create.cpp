// Creating thread objects from an entry function or a property group.
#include "VYN_internal.h"
#include "platform/thread/thread_internal.h"

// Builds a thread object from a property group, registers it and starts the system thread. The
// plain-argument creator packs its parameters into a temporary group and comes through here, so
// both share the same checks. Failures after allocation undo the earlier steps and return nullptr.
// The begin and end hooks must be null.
VYN_Thread *VYN_CreateThreadWithPropertiesRuntime(VYN_PropertiesID props, VYN_FunctionPointer pfnBeginThread,
                                                  VYN_FunctionPointer pfnEndThread)
{
    if (pfnBeginThread || pfnEndThread) {
        VYN_SetError("_beginthreadex/_endthreadex not supported on this platform");
        return nullptr;
    }
    auto entry = reinterpret_cast<VYN_ThreadFunction>(
        VYN_GetPointerProperty(props, VYN_PROP_THREAD_CREATE_ENTRY_FUNCTION_POINTER, nullptr));
    const char *name = VYN_GetStringProperty(props, VYN_PROP_THREAD_CREATE_NAME_STRING, nullptr);
    const int64_t stacksize = VYN_GetNumberProperty(props, VYN_PROP_THREAD_CREATE_STACKSIZE_NUMBER, 0);
    void *userdata = VYN_GetPointerProperty(props, VYN_PROP_THREAD_CREATE_USERDATA_POINTER, nullptr);
    if (!entry) {
        VYN_SetError("Thread entry function is NULL");
        return nullptr;
    }

    VYN_RunStartupSteps();

    VYN_Thread *thread = static_cast<VYN_Thread *>(VYN_calloc(1, sizeof(VYN_Thread)));
    if (!thread) {
        return nullptr;
    }
    // Status and state are set before the start, since the new thread may run before this function
    // returns.
    thread->status = -1;
    VYN_SetAtomicInt(&thread->state, VYN_THREAD_ALIVE);
    if (name) {
        // The name belongs to the property group, which may be destroyed while the thread lives,
        // so the object keeps its own copy.
        thread->name = VYN_strdup(name);
        if (!thread->name) {
            VYN_free(thread);
            return nullptr;
        }
    }
    thread->entry = entry;
    thread->userdata = userdata;
    // Zero or negative requests become 0, the system default.
    thread->stacksize = stacksize > 0 ? static_cast<size_t>(stacksize) : 0;
    // Registered before the start so the handle is already known once the thread runs; a failed
    // start must unregister it before freeing.
    VYN_RegisterObject(thread, VYN_OBJECT_THREAD, true);

    if (!vyn::thread::StartSystemThread(thread)) {
        VYN_RegisterObject(thread, VYN_OBJECT_THREAD, false);
        vyn::thread::FreeObject(thread);
        return nullptr;
    }
    return thread;
}

// Sets no stack size, so the default applies.
VYN_Thread *VYN_CreateThreadRuntime(VYN_ThreadFunction fn, const char *name, void *data,
                                    VYN_FunctionPointer pfnBeginThread, VYN_FunctionPointer pfnEndThread)
{
    const VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return nullptr;
    }
    VYN_SetPointerProperty(props, VYN_PROP_THREAD_CREATE_ENTRY_FUNCTION_POINTER, reinterpret_cast<void *>(fn));
    VYN_SetStringProperty(props, VYN_PROP_THREAD_CREATE_NAME_STRING, name);
    VYN_SetPointerProperty(props, VYN_PROP_THREAD_CREATE_USERDATA_POINTER, data);
    VYN_Thread *thread = VYN_CreateThreadWithPropertiesRuntime(props, pfnBeginThread, pfnEndThread);
    // The group can go as soon as creation returns, but data is passed on as a bare pointer and
    // must outlive the thread's use of it.
    VYN_DestroyProperties(props);
    return thread;
}
