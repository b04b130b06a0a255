/* Host stand-in for the NDK's <sys/system_properties.h>: property reads only. */
#ifndef VYN_STANDIN_SYS_SYSTEM_PROPERTIES_H
#define VYN_STANDIN_SYS_SYSTEM_PROPERTIES_H

#ifdef __cplusplus
extern "C" {
#endif

#define PROP_NAME_MAX 32
#define PROP_VALUE_MAX 92

/* Copies the value of `name` (at most PROP_VALUE_MAX - 1 bytes plus the terminator) into
   `value` and returns its length; an unset property gives 0 and the empty text. */
int __system_property_get(const char *name, char *value);

#ifdef __cplusplus
}
#endif

#endif /* VYN_STANDIN_SYS_SYSTEM_PROPERTIES_H */
