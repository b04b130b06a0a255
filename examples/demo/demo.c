/* The VYN demo: started through the main callbacks, it reports what it runs on and quits. */
#define VYN_MAIN_USE_CALLBACKS
#include "VYN.h"
#include "VYN_main.h"

#include <stdio.h>

static void PrintMetadata(const char *label, const char *key)
{
    const char *value = VYN_GetAppMetadataProperty(key);
    printf("  %-10s %s\n", label, value ? value : "<unspecified>");
}

VYN_AppResult VYNCALL VYN_AppInit(void **appstate, int argc, char *argv[])
{
    int version = VYN_GetVersion();
    (void)appstate;
    (void)argc;
    (void)argv;

    VYN_SetAppMetadata("VYN Demo", "0.1", "org.libvyn.demo");
    VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_CREATOR_STRING, "The VYN developers");
    VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_TYPE_STRING, "game");

    printf("VYN %d.%d.%d (%s) on %s\n", VYN_VERSIONNUM_MAJOR(version), VYN_VERSIONNUM_MINOR(version),
           VYN_VERSIONNUM_MICRO(version), VYN_GetRevision(), VYN_GetPlatform());
    printf("Application:\n");
    PrintMetadata("name", VYN_PROP_APP_METADATA_NAME_STRING);
    PrintMetadata("version", VYN_PROP_APP_METADATA_VERSION_STRING);
    PrintMetadata("identifier", VYN_PROP_APP_METADATA_IDENTIFIER_STRING);
    PrintMetadata("creator", VYN_PROP_APP_METADATA_CREATOR_STRING);
    PrintMetadata("copyright", VYN_PROP_APP_METADATA_COPYRIGHT_STRING);
    PrintMetadata("url", VYN_PROP_APP_METADATA_URL_STRING);
    PrintMetadata("type", VYN_PROP_APP_METADATA_TYPE_STRING);
    fflush(stdout);

    /* Nothing to show yet: finish at once. */
    return VYN_APP_SUCCESS;
}

VYN_AppResult VYNCALL VYN_AppIterate(void *appstate)
{
    (void)appstate;
    return VYN_APP_SUCCESS;
}

VYN_AppResult VYNCALL VYN_AppEvent(void *appstate, VYN_Event *event)
{
    (void)appstate;
    return event->type == VYN_EVENT_QUIT ? VYN_APP_SUCCESS : VYN_APP_CONTINUE;
}

void VYNCALL VYN_AppQuit(void *appstate, VYN_AppResult result)
{
    (void)appstate;
    printf("Quit with %s\n", result == VYN_APP_SUCCESS ? "success" : "failure");
}
