/* Library lifecycle, subsystem start-up, metadata, version and main callbacks. */
#ifndef VYN_init_h_
#define VYN_init_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* Mask of subsystems; other bits are ignored. */
typedef uint32_t VYN_InitFlags;

#define VYN_INIT_AUDIO    0x00000010u /* pulls in VYN_INIT_EVENTS */
#define VYN_INIT_VIDEO    0x00000020u /* pulls in VYN_INIT_EVENTS */
#define VYN_INIT_JOYSTICK 0x00000200u /* pulls in VYN_INIT_EVENTS */
#define VYN_INIT_HAPTIC   0x00001000u
#define VYN_INIT_GAMEPAD  0x00002000u /* pulls in VYN_INIT_JOYSTICK */
#define VYN_INIT_EVENTS   0x00004000u
#define VYN_INIT_SENSOR   0x00008000u
#define VYN_INIT_CAMERA   0x00010000u /* pulls in VYN_INIT_EVENTS */

/* Kinds of application sandbox; this platform always reports VYN_SANDBOX_NONE. */
typedef enum VYN_Sandbox {
    VYN_SANDBOX_NONE = 0,
    VYN_SANDBOX_UNKNOWN_CONTAINER = 1,
    VYN_SANDBOX_FLATPAK = 2,
    VYN_SANDBOX_SNAP = 3,
    VYN_SANDBOX_MACOS = 4
} VYN_Sandbox;

/* The seven application metadata keys (string properties of the global group). */
#define VYN_PROP_APP_METADATA_NAME_STRING       "VYN.app.metadata.name"
#define VYN_PROP_APP_METADATA_VERSION_STRING    "VYN.app.metadata.version"
#define VYN_PROP_APP_METADATA_IDENTIFIER_STRING "VYN.app.metadata.identifier"
#define VYN_PROP_APP_METADATA_CREATOR_STRING    "VYN.app.metadata.creator"
#define VYN_PROP_APP_METADATA_COPYRIGHT_STRING  "VYN.app.metadata.copyright"
#define VYN_PROP_APP_METADATA_URL_STRING        "VYN.app.metadata.url"
#define VYN_PROP_APP_METADATA_TYPE_STRING       "VYN.app.metadata.type"

/* Same as VYN_InitSubSystem(flags). */
extern VYN_DECLSPEC bool VYNCALL VYN_Init(VYN_InitFlags flags);
/* Brings up every requested subsystem and the ones it needs; each success takes one reference. */
extern VYN_DECLSPEC bool VYNCALL VYN_InitSubSystem(VYN_InitFlags flags);
/* Releases one reference of each requested subsystem. */
extern VYN_DECLSPEC void VYNCALL VYN_QuitSubSystem(VYN_InitFlags flags);
/* The requested subsystems that are up; 0 asks about all of them. */
extern VYN_DECLSPEC VYN_InitFlags VYNCALL VYN_WasInit(VYN_InitFlags flags);
/* Stops every subsystem whatever its count and resets the core services. */
extern VYN_DECLSPEC void VYNCALL VYN_Quit(void);

/* Whether the calling thread is the main thread (video, then events, then main thread). */
extern VYN_DECLSPEC bool VYNCALL VYN_IsMainThread(void);

extern VYN_DECLSPEC bool VYNCALL VYN_SetAppMetadata(const char *appname, const char *appversion, const char *appidentifier);
extern VYN_DECLSPEC bool VYNCALL VYN_SetAppMetadataProperty(const char *name, const char *value);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetAppMetadataProperty(const char *name);

/* Answers of the Java host. */
extern VYN_DECLSPEC bool VYNCALL VYN_IsTablet(void);
extern VYN_DECLSPEC bool VYNCALL VYN_IsTV(void);
extern VYN_DECLSPEC VYN_Sandbox VYNCALL VYN_GetSandbox(void);

#include "VYN_end_code.h"

#endif /* VYN_init_h_ */
