/* The clipboard and primary selection. */
#ifndef VYN_clipboard_h_
#define VYN_clipboard_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"

#include "VYN_begin_code.h"

/* Produces the clipboard's bytes for one MIME type: a pointer that stays valid until the
   callback is called again or the cleanup runs, and its size; NULL when it cannot. */
typedef const void *(VYNCALL *VYN_ClipboardDataCallback)(void *userdata, const char *mime_type, size_t *size);
/* Runs once when the data the application offered is replaced or cleared. */
typedef void (VYNCALL *VYN_ClipboardCleanupCallback)(void *userdata);

extern VYN_DECLSPEC bool VYNCALL VYN_SetClipboardText(const char *text);
extern VYN_DECLSPEC char *VYNCALL VYN_GetClipboardText(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasClipboardText(void);
extern VYN_DECLSPEC bool VYNCALL VYN_SetPrimarySelectionText(const char *text);
extern VYN_DECLSPEC char *VYNCALL VYN_GetPrimarySelectionText(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HasPrimarySelectionText(void);
extern VYN_DECLSPEC bool VYNCALL VYN_SetClipboardData(VYN_ClipboardDataCallback callback,
                                                     VYN_ClipboardCleanupCallback cleanup, void *userdata,
                                                     const char **mime_types, size_t num_mime_types);
extern VYN_DECLSPEC bool VYNCALL VYN_ClearClipboardData(void);
extern VYN_DECLSPEC void *VYNCALL VYN_GetClipboardData(const char *mime_type, size_t *size);
extern VYN_DECLSPEC bool VYNCALL VYN_HasClipboardData(const char *mime_type);
extern VYN_DECLSPEC char **VYNCALL VYN_GetClipboardMimeTypes(size_t *num_mime_types);

#include "VYN_end_code.h"

#endif /* VYN_clipboard_h_ */
