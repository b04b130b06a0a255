/* 16-byte device GUIDs and their text form. */
#ifndef VYN_guid_h_
#define VYN_guid_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

typedef struct VYN_GUID {
    uint8_t data[16];
} VYN_GUID;

/* Writes the bytes as lowercase hex, first byte first, as many whole bytes as fit
   with the terminating NUL (at most 16). Nothing is written for NULL or cbGUID <= 0. */
extern VYN_DECLSPEC void VYNCALL VYN_GUIDToString(VYN_GUID guid, char *pszGUID, int cbGUID);
/* Reads pairs of hex digits from the start of the text; missing bytes are 0 and any
   character that is not a hex digit counts as 0. */
extern VYN_DECLSPEC VYN_GUID VYNCALL VYN_StringToGUID(const char *pchGUID);

#include "VYN_end_code.h"

#endif /* VYN_guid_h_ */
