/* Version and revision of the library. */
#ifndef VYN_version_h_
#define VYN_version_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#define VYN_MAJOR_VERSION 3
#define VYN_MINOR_VERSION 4
#define VYN_MICRO_VERSION 16

/* Packs a version as major * 1000000 + minor * 1000 + patch. */
#define VYN_VERSIONNUM(major, minor, patch) ((major) * 1000000 + (minor) * 1000 + (patch))
#define VYN_VERSIONNUM_MAJOR(version) ((version) / 1000000)
#define VYN_VERSIONNUM_MINOR(version) (((version) / 1000) % 1000)
#define VYN_VERSIONNUM_MICRO(version) ((version) % 1000)

/* The version of the headers an application was compiled against. */
#define VYN_VERSION VYN_VERSIONNUM(VYN_MAJOR_VERSION, VYN_MINOR_VERSION, VYN_MICRO_VERSION)
#define VYN_VERSION_ATLEAST(X, Y, Z) (VYN_VERSION >= VYN_VERSIONNUM(X, Y, Z))

/* The version of the library actually linked. */
extern VYN_DECLSPEC int VYNCALL VYN_GetVersion(void);
/* The source revision the library was built from. */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetRevision(void);

#include "VYN_end_code.h"

#endif /* VYN_version_h_ */
