/* The VYN demo: started through the main callbacks, it reports what it runs on, opens a
 * window with a 2D renderer, animates a small scene for a few frames and shows the last
 * frame, read back from the renderer, as a picture in the terminal. */
#define VYN_MAIN_USE_CALLBACKS
#include "VYN.h"
#include "VYN_main.h"

#include <stdio.h>

#define DEMO_W 320
#define DEMO_H 200
#define DEMO_FRAMES 30

/* One static instance lives in VYN_AppInit and reaches the other callbacks through appstate. frame
   counts completed draws, so during a draw it is the zero-based number of the current frame. */
typedef struct Demo {
    VYN_Window *window;
    VYN_Renderer *renderer;
    int frame;
    uint64_t start_ns;
} Demo;

static void PrintMetadata(const char *label, const char *key)
{
    /* An unset property comes back as NULL, which must not reach %s. */
    const char *value = VYN_GetAppMetadataProperty(key);
    printf("  %-10s %s\n", label, value ? value : "<unspecified>");
}

/* On a device the platform's driver comes up; elsewhere (no Java host) the headless one. */
static bool StartVideo(void)
{
    if (VYN_Init(VYN_INIT_VIDEO)) {
        return true;
    }
    /* Print the error before the second attempt, which may replace it. The hint must be set before
       that VYN_Init, since the driver is chosen there. */
    printf("No platform video (%s): using the offscreen driver\n", VYN_GetError());
    VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "offscreen");
    return VYN_Init(VYN_INIT_VIDEO);
}

/* Motion depends only on the frame counter, not on elapsed time, so a given frame number gives the
   same scene at any speed. */
static void DrawScene(Demo *demo)
{
    VYN_Renderer *r = demo->renderer;
    const int t = demo->frame;
    VYN_SetRenderDrawColor(r, 16, 24, 48, 255);
    VYN_RenderClear(r);

    /* A row of translucent bars sliding with the frame. */
    VYN_SetRenderDrawBlendMode(r, VYN_BLENDMODE_BLEND);
    for (int i = 0; i < 6; ++i) {
        /* x runs from -40 to 319, so a bar can enter partly hidden at the left: bar 0 starts at
           -40 with 16 of its 56 pixels showing. Rows are 18 apart but 40 tall, so neighbours can
           overlap and blend. */
        const VYN_FRect bar = { (float)((i * 48 + t * 4) % (DEMO_W + 40) - 40), (float)(40 + i * 18), 56.0f, 40.0f };
        /* The casts hold for six bars: i = 5 gives 235, 75, 220. A seventh would wrap red, 270
           becoming 14. */
        VYN_SetRenderDrawColor(r, (uint8_t)(60 + i * 35), (uint8_t)(200 - i * 25), (uint8_t)(120 + i * 20), 170);
        VYN_RenderFillRect(r, &bar);
    }

    /* A fan of lines from the bottom-left corner. */
    VYN_SetRenderDrawColor(r, 255, 220, 80, 255);
    for (int i = 0; i <= 8; ++i) {
        /* The far ends are 40 pixels apart and rise one pixel per frame, from y = 100 to y = 71. */
        VYN_RenderLine(r, 0.0f, DEMO_H - 1.0f, (float)(i * DEMO_W / 8), (float)(DEMO_H / 2 - t));
    }

    VYN_SetRenderDrawColor(r, 255, 255, 255, 255);
    VYN_RenderDebugText(r, 8.0f, 8.0f, "VYN 2D renderer");
    VYN_RenderDebugTextFormat(r, 8.0f, 20.0f, "frame %d", t);
    VYN_RenderPresent(r);
}

/* The frame as characters: one per 5x10 pixels, by brightness. */
static void ShowFrame(Demo *demo)
{
    static const char kShades[] = " .:-=+*#%@";
    VYN_Surface *frame = VYN_RenderReadPixels(demo->renderer, NULL);
    if (!frame) {
        printf("Could not read the frame back: %s\n", VYN_GetError());
        return;
    }
    for (int y = 0; y < frame->h; y += 10) {
        /* 64 characters plus the terminator; the bound on n protects it if the surface is wider
           than DEMO_W. */
        char line[DEMO_W / 5 + 1];
        int n = 0;
        for (int x = 0; x < frame->w && n < DEMO_W / 5; x += 5) {
            uint8_t cr = 0, cg = 0, cb = 0, ca = 0;
            VYN_ReadSurfacePixel(frame, x + 2, y + 5 < frame->h ? y + 5 : y, &cr, &cg, &cb, &ca);
            /* The weights add up to 100, keeping lum in 0..255 and the index in 0..9. The line
               colour (255, 220, 80) gives 215, then 7, a '#'; the background gives 24, then 0, a
               space. */
            const int lum = (cr * 30 + cg * 59 + cb * 11) / 100;
            line[n++] = kShades[lum * 9 / 255];
        }
        line[n] = '\0';
        printf("  |%s|\n", line);
    }
    VYN_DestroySurface(frame);
}

VYN_AppResult VYNCALL VYN_AppInit(void **appstate, int argc, char *argv[])
{
    /* Static because the callbacks use it after this function returns; it also starts zeroed, so
       frame begins at 0. */
    static Demo demo;
    int version = VYN_GetVersion();
    (void)argc;
    (void)argv;

    VYN_SetAppMetadata("VYN Demo", "0.2", "org.libvyn.demo");
    VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_CREATOR_STRING, "The VYN developers");
    VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_TYPE_STRING, "game");

    printf("VYN %d.%d.%d (%s) on %s\n", VYN_VERSIONNUM_MAJOR(version), VYN_VERSIONNUM_MINOR(version),
           VYN_VERSIONNUM_MICRO(version), VYN_GetRevision(), VYN_GetPlatform());
    printf("Application:\n");
    PrintMetadata("name", VYN_PROP_APP_METADATA_NAME_STRING);
    PrintMetadata("version", VYN_PROP_APP_METADATA_VERSION_STRING);
    PrintMetadata("identifier", VYN_PROP_APP_METADATA_IDENTIFIER_STRING);
    PrintMetadata("creator", VYN_PROP_APP_METADATA_CREATOR_STRING);
    PrintMetadata("type", VYN_PROP_APP_METADATA_TYPE_STRING);

    if (!StartVideo()) {
        printf("Video could not start: %s\n", VYN_GetError());
        return VYN_APP_FAILURE;
    }
    if (!VYN_CreateWindowAndRenderer("VYN Demo", DEMO_W, DEMO_H, 0, &demo.window, &demo.renderer)) {
        printf("No window and renderer: %s\n", VYN_GetError());
        return VYN_APP_FAILURE;
    }
    printf("Video driver \"%s\", renderer \"%s\", window %dx%d\n", VYN_GetCurrentVideoDriver(),
           VYN_GetRendererName(demo.renderer), DEMO_W, DEMO_H);
    fflush(stdout);
    /* Taken last, so setup is left out of the reported time. */
    demo.start_ns = VYN_GetTicksNS();
    *appstate = &demo;
    return VYN_APP_CONTINUE;
}

VYN_AppResult VYNCALL VYN_AppIterate(void *appstate)
{
    Demo *demo = (Demo *)appstate;
    DrawScene(demo);
    /* Counted after drawing: the last picture is labelled 29 while the summary prints 30. */
    if (++demo->frame < DEMO_FRAMES) {
        return VYN_APP_CONTINUE;
    }
    const double ms = (double)(VYN_GetTicksNS() - demo->start_ns) / 1e6;
    printf("%d frames in %.1f ms; the last one:\n", demo->frame, ms);
    ShowFrame(demo);
    return VYN_APP_SUCCESS;
}

VYN_AppResult VYNCALL VYN_AppEvent(void *appstate, VYN_Event *event)
{
    (void)appstate;
    /* Quitting early also counts as success, but skips the timing and the picture. */
    return event->type == VYN_EVENT_QUIT ? VYN_APP_SUCCESS : VYN_APP_CONTINUE;
}

void VYNCALL VYN_AppQuit(void *appstate, VYN_AppResult result)
{
    Demo *demo = (Demo *)appstate;
    /* VYN_AppInit stores the pointer only once everything has succeeded, so it can be null here
       after a failed start. */
    if (demo) {
        /* The renderer goes first because it draws into the window. */
        VYN_DestroyRenderer(demo->renderer);
        VYN_DestroyWindow(demo->window);
    }
    printf("Quit with %s\n", result == VYN_APP_SUCCESS ? "success" : "failure");
}
