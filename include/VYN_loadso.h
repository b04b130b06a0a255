/* Loading shared objects at run time. */
#ifndef VYN_loadso_h_
#define VYN_loadso_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* A loaded shared object. */
typedef struct VYN_SharedObject VYN_SharedObject;

/* Generic function pointer (same definition wherever it is repeated). */
typedef void (VYNCALL *VYN_FunctionPointer)(void);

/* Loads the object with all symbols bound at once; NULL with an error on failure. */
extern VYN_DECLSPEC VYN_SharedObject *VYNCALL VYN_LoadObject(const char *sofile);
/* Looks a symbol up (also as "_name"); NULL with an error when it is absent. */
extern VYN_DECLSPEC VYN_FunctionPointer VYNCALL VYN_LoadFunction(VYN_SharedObject *handle, const char *name);
/* Closes the object; NULL is ignored. */
extern VYN_DECLSPEC void VYNCALL VYN_UnloadObject(VYN_SharedObject *handle);

#include "VYN_end_code.h"

#endif /* VYN_loadso_h_ */
