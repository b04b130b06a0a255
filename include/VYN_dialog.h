/* Native file dialogs. */
#ifndef VYN_dialog_h_
#define VYN_dialog_h_

#include "VYN_stdinc.h"
#include "VYN_properties.h"

#include "VYN_begin_code.h"

/* Repeats the typedef from the events header so this one needs no window definition. Identical
   typedefs may be repeated in C++ and from C11 on, as long as both stay the same. */
typedef struct VYN_Window VYN_Window;

/* For example, name "Images" with pattern "png;jpg" accepts two extensions. Array order matters,
   since the callback reports the choice as an index into it. */
typedef struct VYN_DialogFileFilter {
    const char *name;    /* shown to the user */
    const char *pattern; /* extensions separated by ';' (letters, digits, '-', '.', '_'), or "*" */
} VYN_DialogFileFilter;

/* filelist is NULL-terminated and lives only during the call; NULL on error (see
   VYN_GetError). filter is the index of the chosen filter, -1 when unknown. */
typedef void (VYNCALL *VYN_DialogFileCallback)(void *userdata, const char * const *filelist, int filter);

/* Only VYN_ShowFileDialogWithProperties takes this value; the other three functions fix the kind
   of dialog by which one is called. */
typedef enum VYN_FileDialogType {
    VYN_FILEDIALOG_OPENFILE = 0,
    VYN_FILEDIALOG_SAVEFILE = 1,
    VYN_FILEDIALOG_OPENFOLDER = 2
} VYN_FileDialogType;

/* The filter array has no terminator, so its element count must be set along with it in the
   nfilters property. */
#define VYN_PROP_FILE_DIALOG_FILTERS_POINTER "VYN.filedialog.filters"
#define VYN_PROP_FILE_DIALOG_NFILTERS_NUMBER "VYN.filedialog.nfilters"
#define VYN_PROP_FILE_DIALOG_WINDOW_POINTER "VYN.filedialog.window"
#define VYN_PROP_FILE_DIALOG_LOCATION_STRING "VYN.filedialog.location"
#define VYN_PROP_FILE_DIALOG_MANY_BOOLEAN "VYN.filedialog.many"

/* This is the hint's name, not a value for it. */
#define VYN_HINT_FILE_DIALOG_DRIVER "VYN_FILE_DIALOG_DRIVER"

/* Every outcome, failures included, reaches the callback. */
extern VYN_DECLSPEC void VYNCALL VYN_ShowOpenFileDialog(VYN_DialogFileCallback callback, void *userdata,
                                                        VYN_Window *window, const VYN_DialogFileFilter *filters,
                                                        int nfilters, const char *default_location,
                                                        bool allow_many);
/* There is no allow_many here, unlike the two open dialogs. */
extern VYN_DECLSPEC void VYNCALL VYN_ShowSaveFileDialog(VYN_DialogFileCallback callback, void *userdata,
                                                        VYN_Window *window, const VYN_DialogFileFilter *filters,
                                                        int nfilters, const char *default_location);
/* Folders take no filters, so there is no filter array to index. */
extern VYN_DECLSPEC void VYNCALL VYN_ShowOpenFolderDialog(VYN_DialogFileCallback callback, void *userdata,
                                                          VYN_Window *window, const char *default_location,
                                                          bool allow_many);
/* The callback and userdata stay ordinary arguments and are not read from props. Nothing is
   returned, so userdata must stay valid until the callback has run. */
extern VYN_DECLSPEC void VYNCALL VYN_ShowFileDialogWithProperties(VYN_FileDialogType type,
                                                                  VYN_DialogFileCallback callback,
                                                                  void *userdata, VYN_PropertiesID props);

#include "VYN_end_code.h"

#endif /* VYN_dialog_h_ */
