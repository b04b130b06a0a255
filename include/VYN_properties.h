/* Property groups: typed named values. */
#ifndef VYN_properties_h_
#define VYN_properties_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* A property group; 0 means no group. */
typedef uint32_t VYN_PropertiesID;

/* Tags which value a property holds. The five non-zero tags pair with the pointer, string, number,
   float and boolean accessors below, while 0 is INVALID, so a zero-filled tag never names a real
   type. */
typedef enum VYN_PropertyType {
    VYN_PROPERTY_TYPE_INVALID = 0,
    VYN_PROPERTY_TYPE_POINTER = 1,
    VYN_PROPERTY_TYPE_STRING = 2,
    VYN_PROPERTY_TYPE_NUMBER = 3,
    VYN_PROPERTY_TYPE_FLOAT = 4,
    VYN_PROPERTY_TYPE_BOOLEAN = 5
} VYN_PropertyType;

/* Frees a pointer value when its property is replaced, cleared or destroyed. */
typedef void (VYNCALL *VYN_CleanupPropertyCallback)(void *userdata, void *value);
/* Called for every property of a group while the group is locked. */
typedef void (VYNCALL *VYN_EnumeratePropertiesCallback)(void *userdata, VYN_PropertiesID props,
                                                        const char *name);

extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetGlobalProperties(void);
/* An ID of 0 means no group, so test the result against 0 before storing anything in it. */
extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_CreateProperties(void);
/* The source comes first and the destination second, the reverse of memcpy. Both are plain integer
   IDs, so swapped arguments still compile. */
extern VYN_DECLSPEC bool VYNCALL VYN_CopyProperties(VYN_PropertiesID src, VYN_PropertiesID dst);
/* Check the result: call VYN_UnlockProperties only to balance a lock that returned true. */
extern VYN_DECLSPEC bool VYNCALL VYN_LockProperties(VYN_PropertiesID props);
extern VYN_DECLSPEC void VYNCALL VYN_UnlockProperties(VYN_PropertiesID props);
/* The value precedes userdata here, but the callback receives userdata first and then the value.
   Both are void pointers, so the compiler accepts a callback that mixes them up. Once a cleanup is
   given, the caller must not free the value as well. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetPointerPropertyWithCleanup(VYN_PropertiesID props, const char *name,
                                                                   void *value,
                                                                   VYN_CleanupPropertyCallback cleanup,
                                                                   void *userdata);
/* Takes no cleanup, so whoever owns the pointer must keep it valid while it can be read and free
   it themselves. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetPointerProperty(VYN_PropertiesID props, const char *name, void *value);
extern VYN_DECLSPEC bool VYNCALL VYN_SetStringProperty(VYN_PropertiesID props, const char *name,
                                                       const char *value);
extern VYN_DECLSPEC bool VYNCALL VYN_SetNumberProperty(VYN_PropertiesID props, const char *name, int64_t value);
/* Values are single precision: 16777217 becomes 16777216. Use a number property for integers that
   must stay exact. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetFloatProperty(VYN_PropertiesID props, const char *name, float value);
extern VYN_DECLSPEC bool VYNCALL VYN_SetBooleanProperty(VYN_PropertiesID props, const char *name, bool value);
extern VYN_DECLSPEC bool VYNCALL VYN_HasProperty(VYN_PropertiesID props, const char *name);
extern VYN_DECLSPEC VYN_PropertyType VYNCALL VYN_GetPropertyType(VYN_PropertiesID props, const char *name);
/* A result equal to default_value does not prove the property is absent, since the same value may
   have been stored; VYN_HasProperty settles that. */
extern VYN_DECLSPEC void *VYNCALL VYN_GetPointerProperty(VYN_PropertiesID props, const char *name,
                                                         void *default_value);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetStringProperty(VYN_PropertiesID props, const char *name,
                                                              const char *default_value);
extern VYN_DECLSPEC int64_t VYNCALL VYN_GetNumberProperty(VYN_PropertiesID props, const char *name,
                                                          int64_t default_value);
extern VYN_DECLSPEC float VYNCALL VYN_GetFloatProperty(VYN_PropertiesID props, const char *name,
                                                       float default_value);
extern VYN_DECLSPEC bool VYNCALL VYN_GetBooleanProperty(VYN_PropertiesID props, const char *name,
                                                        bool default_value);
extern VYN_DECLSPEC bool VYNCALL VYN_ClearProperty(VYN_PropertiesID props, const char *name);
/* The callback gets the group and a name, but neither type nor value; those come from
   VYN_GetPropertyType and the typed getters. */
extern VYN_DECLSPEC bool VYNCALL VYN_EnumerateProperties(VYN_PropertiesID props,
                                                         VYN_EnumeratePropertiesCallback callback,
                                                         void *userdata);
/* The ID is passed by value, so the caller's copy keeps the old number; reset it to 0 if it may be
   used again. */
extern VYN_DECLSPEC void VYNCALL VYN_DestroyProperties(VYN_PropertiesID props);

#include "VYN_end_code.h"

#endif /* VYN_properties_h_ */
