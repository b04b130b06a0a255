// Property groups shared between the registry and the typed accessors.
#pragma once

#include <atomic>

#include "VYN_stdinc.h"
#include "VYN_mutex.h"
#include "VYN_properties.h"
#include "core/hashtable.h"

namespace vyn::props {

// One typed value. Strings and cached texts are owned; pointers belong to the caller
// (their cleanup, when set, runs once when the property goes away).
struct Property {
    VYN_PropertyType type;
    union {
        void *pointer;
        char *string;
        int64_t number;
        float fvalue;
        bool boolean;
    } value;
    char *cached_text;  // text form of a number or float, made on the first string read
    VYN_CleanupPropertyCallback cleanup;
    void *userdata;
};

// A group lives until its last reference goes: the registry holds one, and every
// operation holds one while it works, so a concurrent destroy never frees the mutex
// under a caller. `table` is NULL once the group has been destroyed.
struct Group {
    VYN_PropertiesID id = 0;
    VYN_Mutex *lock = nullptr;
    VYN_HashTable *table = nullptr;  // owned name copy -> Property *
    std::atomic<int> refs{0};
};

// Frees a property (running its cleanup). NULL is ignored.
void DestroyProperty(Property *property);
// A new property record of the given type, or NULL after "Out of memory".
Property *NewProperty(VYN_PropertyType type);

// Finds a registered group and takes a reference on it; NULL for 0 or an unknown ID.
Group *AcquireGroup(VYN_PropertiesID id);
void ReleaseGroup(Group *group);

// A group found, referenced and locked for the lifetime of the object; get() is NULL when
// the ID is not (or no longer) registered.
class LockedGroup {
public:
    explicit LockedGroup(VYN_PropertiesID id);
    ~LockedGroup();
    LockedGroup(const LockedGroup &) = delete;
    LockedGroup &operator=(const LockedGroup &) = delete;
    Group *get() const { return group_; }
    Group *operator->() const { return group_; }
    explicit operator bool() const { return group_ != nullptr; }

private:
    Group *group_ = nullptr;
};

// Looks a property up in a locked group; NULL when missing.
Property *FindProperty(Group *group, const char *name);

} // namespace vyn::props

// Test hook: makes the next ID taken from the counter be `last` + 1. Only for tests of the
// exhausted counter; IDs are otherwise never reused.
void VYN_SetPropertiesIDCounterForTesting(uint32_t last);
