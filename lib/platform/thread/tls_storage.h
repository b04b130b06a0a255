// Per-thread TLS storage: a count of entries followed by the entries (slot n is entry n - 1),
// found through one process-wide platform key, or through a guarded list when no key could
// be created.
#pragma once

#include "VYN_internal.h"

namespace vyn::tls {

struct Entry {
    void *data;
    VYN_TLSDestructorCallback destructor;
};

struct Storage {
    uint32_t limit;
    Entry entries[1];
};

inline size_t StorageSize(uint32_t limit)
{
    return offsetof(Storage, entries) + limit * sizeof(Entry);
}

// Makes sure the key (or the fallback list) exists.
bool EnsureKey();
// The calling thread's storage, or nullptr.
Storage *GetStorage();
// Stores (or, with nullptr, detaches) the calling thread's storage.
bool SetStorage(Storage *storage);

} // namespace vyn::tls

namespace vyn::tls {

// Threads that currently hold storage; the key may only be released when none does.
void AddUser();
void RemoveUser();

} // namespace vyn::tls
