// Thread-local storage slots with destructors.
#include "VYN_internal.h"
#include "platform/thread/tls_storage.h"

#include <string.h>

namespace {

// Source of slot numbers; numbers are never reused.
VYN_AtomicInt g_slot_counter = { 0 };

// Destructors may set slots again (an error message, say); a few passes catch those.
constexpr int kCleanupPasses = 4;

int SlotOf(VYN_TLSID *id)
{
    int slot = VYN_GetAtomicInt(id);
    if (slot == 0) {
        const int fresh = VYN_AddAtomicInt(&g_slot_counter, 1) + 1;
        // Racing first users agree on whichever number landed first.
        if (VYN_CompareAndSwapAtomicInt(id, 0, fresh)) {
            return fresh;
        }
        return VYN_GetAtomicInt(id);
    }
    // A number from elsewhere must never be handed out again.
    int counter = VYN_GetAtomicInt(&g_slot_counter);
    while (counter < slot && !VYN_CompareAndSwapAtomicInt(&g_slot_counter, counter, slot)) {
        counter = VYN_GetAtomicInt(&g_slot_counter);
    }
    return slot;
}

} // namespace

void *VYN_GetTLS(VYN_TLSID *id)
{
    if (!id) {
        VYN_SetInvalidParamError("id");
        return nullptr;
    }
    const int slot = VYN_GetAtomicInt(id);
    if (slot <= 0) {
        return nullptr;
    }
    vyn::tls::Storage *storage = vyn::tls::GetStorage();
    if (!storage || static_cast<uint32_t>(slot) > storage->limit) {
        return nullptr;
    }
    return storage->entries[slot - 1].data;
}

bool VYN_SetTLS(VYN_TLSID *id, const void *value, VYN_TLSDestructorCallback destructor)
{
    if (!id) {
        return VYN_SetInvalidParamError("id");
    }
    if (!vyn::tls::EnsureKey()) {
        return false;
    }
    const int slot = SlotOf(id);
    if (slot <= 0) {
        return VYN_SetInvalidParamError("id");
    }
    const uint32_t index = static_cast<uint32_t>(slot) - 1;

    vyn::tls::Storage *storage = vyn::tls::GetStorage();
    if (!storage || index >= storage->limit) {
        const uint32_t old_limit = storage ? storage->limit : 0;
        const uint32_t new_limit = static_cast<uint32_t>(slot) + 3;
        // A fresh block, so the current one stays intact (and stored) if storing fails.
        auto *grown = static_cast<vyn::tls::Storage *>(VYN_malloc(vyn::tls::StorageSize(new_limit)));
        if (!grown) {
            return false;
        }
        grown->limit = new_limit;
        if (old_limit) {
            memcpy(grown->entries, storage->entries, old_limit * sizeof(vyn::tls::Entry));
        }
        memset(&grown->entries[old_limit], 0, (new_limit - old_limit) * sizeof(vyn::tls::Entry));
        if (!vyn::tls::SetStorage(grown)) {
            VYN_free(grown);
            return false;
        }
        if (storage) {
            VYN_free(storage);
        } else {
            vyn::tls::AddUser();
        }
        storage = grown;
    }
    storage->entries[index].data = const_cast<void *>(value);
    storage->entries[index].destructor = destructor;
    return true;
}

void VYN_CleanupTLS(void)
{
    if (!vyn::tls::GetStorage()) {
        return;
    }
    for (int pass = 0; pass < kCleanupPasses; ++pass) {
        bool called = false;
        for (uint32_t i = 0;; ++i) {
            // Looked up each time: a destructor may grow the storage.
            vyn::tls::Storage *storage = vyn::tls::GetStorage();
            if (!storage || i >= storage->limit) {
                break;
            }
            const vyn::tls::Entry entry = storage->entries[i];
            storage->entries[i].data = nullptr;
            storage->entries[i].destructor = nullptr;
            if (entry.destructor) {
                entry.destructor(entry.data);
                called = true;
            }
        }
        if (!called) {
            break;
        }
    }
    vyn::tls::Storage *storage = vyn::tls::GetStorage();
    if (storage) {
        vyn::tls::SetStorage(nullptr);
        VYN_free(storage);
        vyn::tls::RemoveUser();
    }
}
