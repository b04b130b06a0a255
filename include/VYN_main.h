/* The application entry point.
 *
 * Include this header in the file that holds the application's main() (or, with
 * VYN_MAIN_USE_CALLBACKS defined, the four VYN_App* callbacks). It supplies the entry
 * glue: on Android the application's main becomes VYN_main, the function the Java host
 * looks up and starts; elsewhere it provides main() itself, which enters through
 * VYN_RunApp. Define VYN_MAIN_HANDLED before including it to get the declarations only.
 * VYN.h does not include this header. */
#ifndef VYN_main_h_
#define VYN_main_h_

#include "VYN_stdinc.h"
#include "VYN_events.h"

#include "VYN_begin_code.h"

/* Result of the main callbacks. */
typedef enum VYN_AppResult {
    VYN_APP_CONTINUE = 0, /* keep running */
    VYN_APP_SUCCESS = 1,  /* quit, exit code 0 */
    VYN_APP_FAILURE = 2   /* quit, exit code 1 */
} VYN_AppResult;

typedef int (VYNCALL *VYN_main_func)(int argc, char *argv[]);
typedef VYN_AppResult (VYNCALL *VYN_AppInit_func)(void **appstate, int argc, char *argv[]);
typedef VYN_AppResult (VYNCALL *VYN_AppIterate_func)(void *appstate);
typedef VYN_AppResult (VYNCALL *VYN_AppEvent_func)(void *appstate, VYN_Event *event);
typedef void (VYNCALL *VYN_AppQuit_func)(void *appstate, VYN_AppResult result);

/* Marks the program as properly entered; VYN_Init refuses to run before this. */
extern VYN_DECLSPEC void VYNCALL VYN_SetMainReady(void);
/* Marks main ready, then returns mainFunction(argc, argv). */
extern VYN_DECLSPEC int VYNCALL VYN_RunApp(int argc, char *argv[], VYN_main_func mainFunction, void *reserved);
/* Runs the application through its callbacks; returns 1 when it ended with VYN_APP_FAILURE, else 0. */
extern VYN_DECLSPEC int VYNCALL VYN_EnterAppMainCallbacks(int argc, char *argv[], VYN_AppInit_func appinit,
                                                          VYN_AppIterate_func appiter, VYN_AppEvent_func appevent,
                                                          VYN_AppQuit_func appquit);

#include "VYN_end_code.h"

#if !defined(VYN_MAIN_HANDLED) && !defined(VYN_BUILDING_LIBRARY)

/* Functions the application defines; they are looked up by name, so they stay visible. */
#if defined(__GNUC__) || defined(__clang__)
#  define VYNMAIN_DECLSPEC __attribute__((visibility("default")))
#else
#  define VYNMAIN_DECLSPEC
#endif

#ifdef __cplusplus
extern "C" {
#endif
#ifdef VYN_MAIN_USE_CALLBACKS
VYN_AppResult VYNCALL VYN_AppInit(void **appstate, int argc, char *argv[]);
VYN_AppResult VYNCALL VYN_AppIterate(void *appstate);
VYN_AppResult VYNCALL VYN_AppEvent(void *appstate, VYN_Event *event);
void VYNCALL VYN_AppQuit(void *appstate, VYN_AppResult result);
#endif
/* The entry function the Java host starts (through VYN_RunApp). */
VYNMAIN_DECLSPEC int VYNCALL VYN_main(int argc, char *argv[]);
#ifdef __cplusplus
}
#endif

#ifdef VYN_MAIN_USE_CALLBACKS
#  ifdef __cplusplus
extern "C"
#  endif
VYNMAIN_DECLSPEC int VYNCALL VYN_main(int argc, char *argv[])
{
    return VYN_EnterAppMainCallbacks(argc, argv, VYN_AppInit, VYN_AppIterate, VYN_AppEvent, VYN_AppQuit);
}
#endif

#ifndef __ANDROID__
/* Elsewhere the program starts here and enters the application through VYN_RunApp. */
int main(int argc, char *argv[])
{
    return VYN_RunApp(argc, argv, VYN_main, NULL);
}
#endif

#ifndef VYN_MAIN_USE_CALLBACKS
/* The application's own main() becomes VYN_main. */
#  define main VYN_main
#endif

#endif /* !VYN_MAIN_HANDLED && !VYN_BUILDING_LIBRARY */

#endif /* VYN_main_h_ */
