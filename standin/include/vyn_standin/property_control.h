/* Test-only control of the system-properties stand-in. Only tests include this header. */
#ifndef VYN_STANDIN_PROPERTY_CONTROL_H
#define VYN_STANDIN_PROPERTY_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Sets `name` to `value` (a NULL value unsets it). Values set here win over the
   environment variables VYN_STANDIN_PROP_<name, '.' written as '_'>. Returns 1 on success,
   0 for a NULL or empty name or when memory runs out. */
int vyn_standin_set_property(const char *name, const char *value);
/* Forgets every value set through vyn_standin_set_property. */
void vyn_standin_clear_properties(void);

#ifdef __cplusplus
}
#endif

#endif /* VYN_STANDIN_PROPERTY_CONTROL_H */
