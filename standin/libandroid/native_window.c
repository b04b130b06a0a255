/* The native-window stand-in: ANativeWindow handles for the host's test runs. With X11 a
   handle is the ID of a real X window (EGL on the X server then makes real surfaces on it);
   without X11 (the cross build) it is a token with scripted sizes and no pixels. */
#define _POSIX_C_SOURCE 200809L

#include <android/native_window.h>
#include <android/native_window_control.h>
#include <android/native_window_jni.h>

#include <pthread.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#ifdef VYN_STANDIN_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

/* Keeps native windows in a fixed table of slots guarded by g_lock. A window's handle travels as a
   number through the test controls and as a pointer through the NDK calls, and both kinds of call
   look it up in the table again each time. Test code creates and destroys windows, while the NDK
   calls count references, answer size queries and record buffer geometry. Reference counts are
   only bookkeeping here: reaching zero frees nothing. */
#define MAX_WINDOWS 16

typedef struct Window_ {
    int64_t handle; /* 0: free slot */
    int refs;
    int width, height;         /* size at creation (token windows) */
    int script_w, script_h;    /* answers of getWidth/getHeight when scripted */
    /* A separate flag, because zero and negative sizes are valid scripted answers and can't mean
       "not set". */
    int scripted;
    /* Last values passed to ANativeWindow_setBuffersGeometry, or -1 for each before the first
       call. */
    int geometry_w, geometry_h, geometry_format;
    int is_x11;
} Window_;

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static Window_ g_windows[MAX_WINDOWS];
/* Starts above zero, since handle 0 marks a free slot, and only counts up, so the token of a
   destroyed window doesn't come back for a new one. */
static int64_t g_next_token = 0x1000;

#ifdef VYN_STANDIN_HAVE_X11
static Display *g_display = NULL;
/* Remembers the attempt, not its success, so a failed connection isn't tried again on every call. */
static int g_display_tried = 0;

/* The stand-in's own connection (EGL opens another one to the same server). Locked. */
static Display *X11Display(void)
{
    if (!g_display_tried) {
        g_display_tried = 1;
        g_display = XOpenDisplay(NULL);
    }
    return g_display;
}
#endif

/* The caller must hold g_lock, and the returned slot is valid only while it does. Zero is refused
   first because it would match any free slot. */
static Window_ *Find(int64_t handle)
{
    if (handle == 0) {
        return NULL;
    }
    for (int i = 0; i < MAX_WINDOWS; ++i) {
        if (g_windows[i].handle == handle) {
            return &g_windows[i];
        }
    }
    return NULL;
}

/* The pointer is just the handle in another type and must not be dereferenced. A null pointer
   becomes 0, which Find rejects. */
static int64_t HandleOf(ANativeWindow *window)
{
    return (int64_t)(intptr_t)window;
}

int vyn_standin_window_has_x11(void)
{
#ifdef VYN_STANDIN_HAVE_X11
    pthread_mutex_lock(&g_lock);
    const int has = X11Display() != NULL;
    pthread_mutex_unlock(&g_lock);
    return has;
#else
    return 0;
#endif
}

/* Returns 0 for a size that isn't positive or when all 16 slots are taken. The new window starts
   with no references; ANativeWindow_fromSurface takes the first. */
int64_t vyn_standin_window_create(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    pthread_mutex_lock(&g_lock);
    Window_ *slot = NULL;
    for (int i = 0; i < MAX_WINDOWS && !slot; ++i) {
        if (g_windows[i].handle == 0) {
            slot = &g_windows[i];
        }
    }
    int64_t handle = 0;
    int is_x11 = 0;
    if (slot) {
#ifdef VYN_STANDIN_HAVE_X11
        Display *dpy = X11Display();
        if (dpy) {
            const int screen = DefaultScreen(dpy);
            Window xid = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, (unsigned)width, (unsigned)height, 0,
                                             BlackPixel(dpy, screen), BlackPixel(dpy, screen));
            /* Must come before the mapping: without this selection the MapNotify event would not
               be delivered and the loop below would wait forever. */
            XSelectInput(dpy, xid, StructureNotifyMask);
            XMapWindow(dpy, xid);
            /* Viewable before it is handed out, so its pixels can be read back. */
            XEvent event;
            /* Other structure events for this window are read and dropped until it is mapped.
               g_lock stays held during the wait. */
            do {
                XWindowEvent(dpy, xid, StructureNotifyMask, &event);
            } while (event.type != MapNotify);
            XSync(dpy, False);
            handle = (int64_t)xid;
            is_x11 = 1;
        }
#endif
        /* Still zero only when no X window was made, so a token is used instead. */
        if (!handle) {
            handle = g_next_token++;
        }
        /* Wipes whatever the slot's previous window left, including its scripted sizes. */
        memset(slot, 0, sizeof(*slot));
        slot->handle = handle;
        slot->width = width;
        slot->height = height;
        slot->geometry_w = slot->geometry_h = slot->geometry_format = -1;
        slot->is_x11 = is_x11;
    }
    pthread_mutex_unlock(&g_lock);
    return handle;
}

/* Works whatever the reference count is. A later release on the handle finds no entry and does
   nothing. */
void vyn_standin_window_destroy(int64_t handle)
{
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(handle);
    if (w) {
#ifdef VYN_STANDIN_HAVE_X11
        if (w->is_x11 && X11Display()) {
            /* g_display can be used directly because the X11Display() call in the condition has
               already opened it. */
            XDestroyWindow(g_display, (Window)handle);
            XSync(g_display, False);
        }
#endif
        /* Also sets the handle to 0, which frees the slot for reuse. */
        memset(w, 0, sizeof(*w));
    }
    pthread_mutex_unlock(&g_lock);
}

int vyn_standin_window_refcount(int64_t handle)
{
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(handle);
    const int refs = w ? w->refs : 0;
    pthread_mutex_unlock(&g_lock);
    return refs;
}

void vyn_standin_window_set_size(int64_t handle, int width, int height, int resize)
{
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(handle);
    if (w) {
        w->script_w = width;
        w->script_h = height;
        /* Stays set for the rest of the window's life, so the scripted answers win even over a
           real resize. Passing -1 as the width makes getWidth answer -1, while the resize below is
           skipped. */
        w->scripted = 1;
        if (resize && width > 0 && height > 0) {
            w->width = width;
            w->height = height;
#ifdef VYN_STANDIN_HAVE_X11
            if (w->is_x11 && X11Display()) {
                XResizeWindow(g_display, (Window)handle, (unsigned)width, (unsigned)height);
                XSync(g_display, False);
            }
#endif
        }
    }
    pthread_mutex_unlock(&g_lock);
}

void vyn_standin_window_geometry(int64_t handle, int *width, int *height, int *format)
{
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(handle);
    /* Any of the three pointers may be null. An unknown handle gives -1, the same as a window
       whose geometry was never set. */
    if (width) *width = w ? w->geometry_w : -1;
    if (height) *height = w ? w->geometry_h : -1;
    if (format) *format = w ? w->geometry_format : -1;
    pthread_mutex_unlock(&g_lock);
}

int64_t vyn_standin_window_read_pixel(int64_t handle, int x, int y)
{
    int64_t pixel = -1;
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(handle);
#ifdef VYN_STANDIN_HAVE_X11
    if (w && w->is_x11 && X11Display()) {
        /* Lets the server finish the requests already sent on this connection before the pixel is
           fetched. */
        XSync(g_display, False);
        XImage *image = XGetImage(g_display, (Window)handle, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image) {
            const unsigned long value = XGetPixel(image, 0, 0);
            const unsigned long masks[3] = { image->red_mask, image->green_mask, image->blue_mask };
            int64_t rgb = 0;
            for (int c = 0; c < 3; ++c) {
                unsigned long mask = masks[c];
                unsigned long v = value & mask;
                /* Moves the channel down to bit 0. With value 0x336699 and green mask 0xFF00, v
                   starts as 0x6600 and ends as 0x66, and the three rounds build 0x33, 0x3366 and
                   0x336699. The test for a zero mask stops the loop when a visual reports no mask
                   for a channel. */
                while (mask && !(mask & 1)) {
                    mask >>= 1;
                    v >>= 1;
                }
                /* 8 bits per channel: the 24-bit visuals the tests run on. */
                rgb = (rgb << 8) | (int64_t)(v & 0xFF);
            }
            pixel = rgb;
            XDestroyImage(image);
        }
    }
#else
    (void)w;
    (void)x;
    (void)y;
#endif
    pthread_mutex_unlock(&g_lock);
    return pixel;
}

int64_t vyn_standin_window_wait_pixel(int64_t handle, int x, int y, int64_t expected, int max_ms)
{
    int64_t pixel = vyn_standin_window_read_pixel(handle, x, y);
    /* Sleeps about 1 ms per round, so max_ms limits the number of sleeps and the real time can be
       longer. An unreadable pixel (-1) ends the wait at once, and a max_ms of 0 leaves just the
       first read. The lock is free during each sleep. */
    for (int waited = 0; pixel != expected && pixel != -1 && waited < max_ms; ++waited) {
        const struct timespec ms = { 0, 1000000 };
        nanosleep(&ms, NULL);
        pixel = vyn_standin_window_read_pixel(handle, x, y);
    }
    return pixel;
}

/* ---- the NDK's functions */

ANativeWindow *ANativeWindow_fromSurface(JNIEnv *env, jobject surface)
{
    if (!env || !surface) {
        return NULL;
    }
    jclass cls = (*env)->GetObjectClass(env, surface);
    jfieldID field = cls ? (*env)->GetFieldID(env, cls, "nativeHandle", "J") : NULL;
    /* A failed field lookup leaves a Java exception pending, which has to be cleared before
       further JNI calls are made. */
    if (!field) {
        (*env)->ExceptionClear(env);
        if (cls) {
            (*env)->DeleteLocalRef(env, cls);
        }
        return NULL;
    }
    const int64_t handle = (int64_t)(*env)->GetLongField(env, surface, field);
    (*env)->DeleteLocalRef(env, cls);
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(handle);
    if (w) {
        ++w->refs;
    }
    pthread_mutex_unlock(&g_lock);
    /* After the unlock w is only compared with null, not dereferenced, since the slot may already
       have changed. An unknown handle gives NULL and takes no reference. */
    return w ? (ANativeWindow *)(intptr_t)handle : NULL;
}

void ANativeWindow_acquire(ANativeWindow *window)
{
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(HandleOf(window));
    if (w) {
        ++w->refs;
    }
    pthread_mutex_unlock(&g_lock);
}

void ANativeWindow_release(ANativeWindow *window)
{
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(HandleOf(window));
    /* The count stops at zero, so surplus releases have no effect. */
    if (w && w->refs > 0) {
        --w->refs;
    }
    pthread_mutex_unlock(&g_lock);
}

/* Picks the size by precedence: scripted values, then the live size of the X window, then the
   stored one. An unknown window gives -22. */
static int32_t Dimension(ANativeWindow *window, int want_height)
{
    int32_t answer = -22; /* -EINVAL, as for a dead window */
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(HandleOf(window));
    if (w) {
        if (w->scripted) {
            answer = want_height ? w->script_h : w->script_w;
        } else {
            answer = want_height ? w->height : w->width;
#ifdef VYN_STANDIN_HAVE_X11
            if (w->is_x11 && X11Display()) {
                Window root;
                int x, y;
                unsigned int width, height, border, depth;
                /* Asks the server, so a resize made elsewhere is seen too. If the query fails, the
                   stored size stays as the answer. */
                if (XGetGeometry(g_display, (Window)w->handle, &root, &x, &y, &width, &height, &border, &depth)) {
                    answer = (int32_t)(want_height ? height : width);
                }
            }
#endif
        }
    }
    pthread_mutex_unlock(&g_lock);
    return answer;
}

int32_t ANativeWindow_getWidth(ANativeWindow *window)
{
    return Dimension(window, 0);
}

int32_t ANativeWindow_getHeight(ANativeWindow *window)
{
    return Dimension(window, 1);
}

int32_t ANativeWindow_getFormat(ANativeWindow *window)
{
    int32_t format = -22;
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(HandleOf(window));
    if (w) {
        /* An X visual ID arrives where Android passes a format: answer what a 24-bit visual
           is on Android then. */
        const int f = w->geometry_format;
        /* Values 1 to 5 are passed through. Anything else, such as the initial -1 or a visual ID
           of 33, is answered as RGBX_8888. */
        format = (f >= 1 && f <= 5) ? f : WINDOW_FORMAT_RGBX_8888;
    }
    pthread_mutex_unlock(&g_lock);
    return format;
}

int32_t ANativeWindow_setBuffersGeometry(ANativeWindow *window, int32_t width, int32_t height, int32_t format)
{
    int32_t result = -22;
    pthread_mutex_lock(&g_lock);
    Window_ *w = Find(HandleOf(window));
    if (w) {
        /* The values are recorded unchecked and nothing is resized, so getWidth and getHeight keep
           their answers; only getFormat and vyn_standin_window_geometry read them back. */
        w->geometry_w = width;
        w->geometry_h = height;
        w->geometry_format = format;
        result = 0;
    }
    pthread_mutex_unlock(&g_lock);
    return result;
}
