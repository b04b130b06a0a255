// Typed property values: setters, getters with conversions, copying and enumeration.
#include "VYN_internal.h"
#include "core/properties_internal.h"

#include <cinttypes>
#include <cmath>

namespace vyn::props {

// The record is zero-filled, so cached_text, cleanup and userdata start out NULL and a setter has
// to write only the value member that matches the type. CachedText relies on this, since a NULL
// cached_text means no text was made yet.
Property *NewProperty(VYN_PropertyType type)
{
    Property *property = static_cast<Property *>(VYN_calloc(1, sizeof(Property)));
    if (property) {
        property->type = type;
    }
    return property;
}

// The type decides which member of the union is live, so the string is freed only for a string
// property and the pointer goes to the cleanup only for a pointer property. The other types own
// nothing but their cached text.
void DestroyProperty(Property *property)
{
    if (!property) {
        return;
    }
    if (property->type == VYN_PROPERTY_TYPE_STRING) {
        VYN_free(property->value.string);
    } else if (property->type == VYN_PROPERTY_TYPE_POINTER && property->cleanup) {
        // The cleanup has to run before the record is freed, since both of its arguments are read
        // from the record.
        property->cleanup(property->userdata, property->value.pointer);
    }
    VYN_free(property->cached_text);
    VYN_free(property);
}

Property *FindProperty(Group *group, const char *name)
{
    // The caller must hold the group's lock, and the result is good only while it does: another
    // thread could otherwise replace the property and free this record.
    const void *value = nullptr;
    if (!HashTable_Find(group->table, name, &value)) {
        return nullptr;
    }
    return static_cast<Property *>(const_cast<void *>(value));
}

} // namespace vyn::props

using namespace vyn::props;

namespace {

// Replaces (or, with NULL, removes) the property of that name. Takes ownership of
// `property` on every path, so its cleanup runs exactly once.
bool StoreProperty(VYN_PropertiesID props, const char *name, Property *property)
{
    // Each early exit destroys the property before setting the error. The cleanup that may run
    // there is foreign code, and this order leaves the parameter error as the last one set.
    if (props == 0) {
        DestroyProperty(property);
        return VYN_SetInvalidParamError("props");
    }
    if (!name || !*name) {
        DestroyProperty(property);
        return VYN_SetInvalidParamError("name");
    }
    LockedGroup group(props);
    if (!group) {
        DestroyProperty(property);
        return VYN_SetInvalidParamError("props");
    }
    // Copy the name before the old entry goes: the caller's name may be that entry's key.
    char *key = property ? VYN_strdup(name) : nullptr;
    // Removal and insertion happen under one hold of the lock, so no reader sees the name missing
    // in between. With a NULL property this removal is the whole job, and a name that was not
    // there still counts as success.
    HashTable_Remove(group->table, name);
    if (property) {
        // The table owns key and property only after a successful insert. On failure both are
        // still ours, so both are released here.
        if (!key || !HashTable_Insert(group->table, key, property, false)) {
            VYN_free(key);
            DestroyProperty(property);
            return false;
        }
    }
    return true;
}

// Reads one property under the group's lock; `read` returns the value.
template <class T, class Reader>
T ReadProperty(VYN_PropertiesID props, const char *name, T default_value, Reader read)
{
    // A bad ID, a bad name and a missing property all give the default and set no error here. The
    // reader runs while the group is locked, and the lock goes when `group` leaves scope, after
    // the result has been made.
    if (props == 0 || !name || !*name) {
        return default_value;
    }
    LockedGroup group(props);
    if (!group) {
        return default_value;
    }
    Property *property = FindProperty(group.get(), name);
    return property ? read(property) : default_value;
}

// Half away from zero, saturating at the ends of the 64-bit range.
int64_t RoundFloat(float value)
{
    // NaN must be caught first: it fails both range comparisons below and would reach the integer
    // cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // A double holds any float exactly, so widening adds no error. 2.5 becomes 3 and -2.5 becomes
    // -3.
    const double rounded = std::round(static_cast<double>(value));
    // The constant is 2^63, one more than INT64_MAX, which a double cannot hold exactly. The test
    // must include equality, since casting 2^63 itself would overflow. The largest float below it,
    // 2^63 - 2^39, still converts exactly.
    if (rounded >= 9223372036854775808.0) {
        return INT64_MAX;
    }
    if (rounded <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(rounded);
}

// Text form of a number or float, made once and kept with the property.
const char *CachedText(Property *property)
{
    // This writes to the property during a read, which works because ReadProperty holds the
    // group's lock. The text never goes stale, since a setter replaces the whole record instead of
    // changing its value. The number 42 gives "42" and the float 1.5 gives "1.500000".
    if (!property->cached_text) {
        char *text = nullptr;
        int length;
        if (property->type == VYN_PROPERTY_TYPE_NUMBER) {
            length = VYN_asprintf(&text, "%" PRId64, property->value.number);
        } else {
            length = VYN_asprintf(&text, "%f", static_cast<double>(property->value.fvalue));
        }
        // The cache stays empty after a failure, so the next string read tries again, and this one
        // falls back to the caller's default.
        if (length < 0) {
            return nullptr;
        }
        property->cached_text = text;
    }
    return property->cached_text;
}

// State passed through the table walk. `complete` starts as true and drops to false on the first
// entry that could not be copied.
struct CopyContext {
    VYN_HashTable *target;
    bool complete;
};

// Copies one entry into the target table. It returns true even after a failure, so one failed
// allocation does not keep the later entries from being copied; the failure is reported through
// the context instead.
bool CopyOne(void *userdata, const VYN_HashTable *, const void *key, const void *value)
{
    CopyContext *context = static_cast<CopyContext *>(userdata);
    const Property *source = static_cast<const Property *>(value);
    if (source->cleanup) {
        return true;  // a pointer with a cleanup has one owner; never shared
    }
    Property *copy = NewProperty(source->type);
    if (!copy) {
        context->complete = false;
        return true;
    }
    // For a string this briefly makes both records point to the same text, so the pointer is
    // replaced by a duplicate at once. A pointer without cleanup is shared as a bare address. The
    // cached text is not copied; the new record makes its own when needed.
    copy->value = source->value;
    if (source->type == VYN_PROPERTY_TYPE_STRING) {
        copy->value.string = VYN_strdup(source->value.string);
        if (!copy->value.string) {
            // The string member is NULL at this point, so the record is all there is to free.
            VYN_free(copy);
            context->complete = false;
            return true;
        }
    }
    char *name = VYN_strdup(static_cast<const char *>(key));
    if (!name || !HashTable_Insert(context->target, name, copy, true)) {
        VYN_free(name);
        DestroyProperty(copy);
        context->complete = false;
    }
    return true;
}

// Carries the caller's three arguments through the single userdata pointer of the table walk.
struct EnumerateContext {
    VYN_PropertiesID props;
    VYN_EnumeratePropertiesCallback callback;
    void *userdata;
};

// Hands on only the name. A callback that wants the value has to read it with one of the getters.
bool EnumerateOne(void *userdata, const VYN_HashTable *, const void *key, const void *)
{
    const EnumerateContext *context = static_cast<const EnumerateContext *>(userdata);
    context->callback(context->userdata, context->props, static_cast<const char *>(key));
    return true;
}

} // namespace

bool VYN_SetPointerPropertyWithCleanup(VYN_PropertiesID props, const char *name, void *value,
                                       VYN_CleanupPropertyCallback cleanup, void *userdata)
{
    // A NULL value means removal. The new cleanup is still called, with NULL, so a caller can
    // count on it running even when nothing is stored.
    if (!value) {
        if (cleanup) {
            cleanup(userdata, nullptr);
        }
        return VYN_ClearProperty(props, name);
    }
    Property *property = NewProperty(VYN_PROPERTY_TYPE_POINTER);
    if (!property) {
        // The caller has already handed the value over, so it must be cleaned up here when there
        // is no record to hold it.
        if (cleanup) {
            cleanup(userdata, value);
        }
        return false;
    }
    property->value.pointer = value;
    property->cleanup = cleanup;
    property->userdata = userdata;
    // From here StoreProperty owns the record, and the cleanup runs through DestroyProperty if
    // storing fails.
    return StoreProperty(props, name, property);
}

bool VYN_SetPointerProperty(VYN_PropertiesID props, const char *name, void *value)
{
    // Without a cleanup the pointed-to object is never released by the group, and
    // VYN_CopyProperties will copy the address to other groups.
    return VYN_SetPointerPropertyWithCleanup(props, name, value, nullptr, nullptr);
}

bool VYN_SetStringProperty(VYN_PropertiesID props, const char *name, const char *value)
{
    if (!value) {
        return VYN_ClearProperty(props, name);
    }
    Property *property = NewProperty(VYN_PROPERTY_TYPE_STRING);
    if (!property) {
        return false;
    }
    // The property keeps its own duplicate, so the caller may change or free its text after the
    // call.
    property->value.string = VYN_strdup(value);
    if (!property->value.string) {
        VYN_free(property);
        return false;
    }
    return StoreProperty(props, name, property);
}

bool VYN_SetNumberProperty(VYN_PropertiesID props, const char *name, int64_t value)
{
    Property *property = NewProperty(VYN_PROPERTY_TYPE_NUMBER);
    if (!property) {
        return false;
    }
    property->value.number = value;
    return StoreProperty(props, name, property);
}

bool VYN_SetFloatProperty(VYN_PropertiesID props, const char *name, float value)
{
    Property *property = NewProperty(VYN_PROPERTY_TYPE_FLOAT);
    if (!property) {
        return false;
    }
    property->value.fvalue = value;
    return StoreProperty(props, name, property);
}

bool VYN_SetBooleanProperty(VYN_PropertiesID props, const char *name, bool value)
{
    Property *property = NewProperty(VYN_PROPERTY_TYPE_BOOLEAN);
    if (!property) {
        return false;
    }
    property->value.boolean = value;
    return StoreProperty(props, name, property);
}

bool VYN_ClearProperty(VYN_PropertiesID props, const char *name)
{
    // A NULL property tells StoreProperty to remove the name and insert nothing.
    return StoreProperty(props, name, nullptr);
}

bool VYN_HasProperty(VYN_PropertiesID props, const char *name)
{
    // False covers a missing property as well as an unknown group; the two cannot be told apart
    // here.
    return VYN_GetPropertyType(props, name) != VYN_PROPERTY_TYPE_INVALID;
}

VYN_PropertyType VYN_GetPropertyType(VYN_PropertiesID props, const char *name)
{
    return ReadProperty(props, name, VYN_PROPERTY_TYPE_INVALID,
                        [](Property *p) { return p->type; });
}

void *VYN_GetPointerProperty(VYN_PropertiesID props, const char *name, void *default_value)
{
    return ReadProperty(props, name, default_value, [&](Property *p) {
        // Pointers are never converted: a property of another type yields the default.
        return p->type == VYN_PROPERTY_TYPE_POINTER ? p->value.pointer : default_value;
    });
}

const char *VYN_GetStringProperty(VYN_PropertiesID props, const char *name, const char *default_value)
{
    // The returned text belongs to the property and the lock is gone by the time the caller sees
    // it. It stays valid until the property is replaced, cleared or destroyed, so callers sharing
    // a group between threads should hold VYN_LockProperties while using it.
    return ReadProperty(props, name, default_value, [&](Property *p) -> const char * {
        switch (p->type) {
        case VYN_PROPERTY_TYPE_STRING:
            return p->value.string;
        case VYN_PROPERTY_TYPE_NUMBER:
        case VYN_PROPERTY_TYPE_FLOAT: {
            const char *text = CachedText(p);
            return text ? text : default_value;
        }
        case VYN_PROPERTY_TYPE_BOOLEAN:
            return p->value.boolean ? "true" : "false";
        default:
            return default_value;
        }
    });
}

int64_t VYN_GetNumberProperty(VYN_PropertiesID props, const char *name, int64_t default_value)
{
    return ReadProperty(props, name, default_value, [&](Property *p) -> int64_t {
        switch (p->type) {
        case VYN_PROPERTY_TYPE_STRING:
            // Base 0 lets the prefix choose the base, as in C's strtoll: "0x10" gives 16, "010"
            // gives 8 and "10" gives 10. Text without digits gives 0, not the default.
            return VYN_strtoll(p->value.string, nullptr, 0);
        case VYN_PROPERTY_TYPE_NUMBER:
            return p->value.number;
        case VYN_PROPERTY_TYPE_FLOAT:
            return RoundFloat(p->value.fvalue);
        case VYN_PROPERTY_TYPE_BOOLEAN:
            return p->value.boolean ? 1 : 0;
        default:
            return default_value;
        }
    });
}

float VYN_GetFloatProperty(VYN_PropertiesID props, const char *name, float default_value)
{
    return ReadProperty(props, name, default_value, [&](Property *p) -> float {
        switch (p->type) {
        case VYN_PROPERTY_TYPE_STRING:
            return static_cast<float>(VYN_strtod(p->value.string, nullptr));
        case VYN_PROPERTY_TYPE_NUMBER:
            // A float keeps 24 significant bits, so large numbers lose precision: 16777217 comes
            // back as 16777216.
            return static_cast<float>(p->value.number);
        case VYN_PROPERTY_TYPE_FLOAT:
            return p->value.fvalue;
        case VYN_PROPERTY_TYPE_BOOLEAN:
            return p->value.boolean ? 1.0f : 0.0f;
        default:
            return default_value;
        }
    });
}

bool VYN_GetBooleanProperty(VYN_PropertiesID props, const char *name, bool default_value)
{
    return ReadProperty(props, name, default_value, [&](Property *p) -> bool {
        switch (p->type) {
        case VYN_PROPERTY_TYPE_STRING:
            // The default is passed on as the fallback for the text conversion.
            return VYN_GetStringBoolean(p->value.string, default_value);
        case VYN_PROPERTY_TYPE_NUMBER:
            return p->value.number != 0;
        case VYN_PROPERTY_TYPE_FLOAT:
            // NaN compares unequal to zero and therefore reads as true.
            return p->value.fvalue != 0.0f;
        case VYN_PROPERTY_TYPE_BOOLEAN:
            return p->value.boolean;
        default:
            return default_value;
        }
    });
}

bool VYN_CopyProperties(VYN_PropertiesID src, VYN_PropertiesID dst)
{
    // The groups are only referenced here, not locked. LockedGroup would lock each one at once in
    // argument order, which would defeat the ordering below.
    Group *source = AcquireGroup(src);
    if (!source) {
        return VYN_SetInvalidParamError("src");
    }
    if (src == dst) {  // copying onto itself would rewrite the table being walked
        ReleaseGroup(source);
        return true;
    }
    Group *target = AcquireGroup(dst);
    if (!target) {
        ReleaseGroup(source);
        return VYN_SetInvalidParamError("dst");
    }
    // Lock in ID order, so that copies in opposite directions cannot deadlock.
    Group *first = src < dst ? source : target;
    // With src 7 and dst 3, `first` is the target and `second` the source; a copy from 3 to 7
    // takes the same two locks in the same order.
    Group *second = src < dst ? target : source;
    VYN_LockMutex(first->lock);
    VYN_LockMutex(second->lock);
    bool result;
    // A reference does not stop a group from being destroyed before its lock was obtained, so the
    // tables are checked again now that both locks are held.
    if (!source->table) {
        result = VYN_SetInvalidParamError("src");
    } else if (!target->table) {
        result = VYN_SetInvalidParamError("dst");
    } else {
        CopyContext context{target->table, true};
        HashTable_Iterate(source->table, CopyOne, &context);
        // False means that some entries are missing; those already copied stay in the target.
        result = context.complete;
    }
    // Unlocking comes before releasing, because dropping the last reference frees the group
    // together with its mutex.
    VYN_UnlockMutex(second->lock);
    VYN_UnlockMutex(first->lock);
    ReleaseGroup(target);
    ReleaseGroup(source);
    return result;
}

bool VYN_EnumerateProperties(VYN_PropertiesID props, VYN_EnumeratePropertiesCallback callback,
                             void *userdata)
{
    if (props == 0) {
        return VYN_SetInvalidParamError("props");
    }
    LockedGroup group(props);
    if (!group) {
        return VYN_SetInvalidParamError("props");
    }
    if (!callback) {
        return VYN_SetInvalidParamError("callback");
    }
    EnumerateContext context{props, callback, userdata};
    // The callback runs with the group locked, so other threads that use this group wait until the
    // walk ends.
    HashTable_Iterate(group->table, EnumerateOne, &context);
    return true;
}
