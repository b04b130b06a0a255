// The default assertion handler: logs the failure, then lets the "VYN_ASSERT" hint, a
// message box or a console prompt decide what happens.
#include "VYN_internal.h"

#include <cstdio>

#include "core/assert_prompt.h"

namespace {

// Asks the user through a message box; false when none can be shown (then the console
// prompt answers). The box is parented to the top-level window that has the keyboard focus;
// an exclusive-fullscreen window is minimised while it shows.
bool ShowAssertionMessageBox(const char *message, VYN_AssertState *choice)
{
    static const VYN_MessageBoxButtonData kButtons[] = {
        { 0, VYN_ASSERTION_RETRY, "Retry" },
        { 0, VYN_ASSERTION_BREAK, "Break" },
        { 0, VYN_ASSERTION_ABORT, "Abort" },
        { VYN_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, VYN_ASSERTION_IGNORE, "Ignore" },
        { VYN_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, VYN_ASSERTION_ALWAYS_IGNORE, "Always Ignore" },
    };
    VYN_Window *window = VYN_GetKeyboardFocus();
    while (window && VYN_GetWindowParent(window)) {
        window = VYN_GetWindowParent(window);
    }
    const bool exclusive = window && (VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN) &&
                           VYN_GetWindowFullscreenMode(window) != nullptr;
    if (exclusive) {
        VYN_MinimizeWindow(window);
    }
    VYN_MessageBoxData data;
    VYN_zero(data);
    data.flags = VYN_MESSAGEBOX_WARNING;
    data.window = window;
    data.title = "Assertion Failed";
    data.message = message;
    data.numbuttons = int(VYN_arraysize(kButtons));
    data.buttons = kButtons;
    int id = -1;
    const bool shown = VYN_ShowMessageBox(&data, &id);
    if (exclusive) {
        VYN_RestoreWindow(window);
    }
    if (!shown) {
        return false;
    }
    *choice = id < 0 ? VYN_ASSERTION_IGNORE : static_cast<VYN_AssertState>(id);
    return true;
}

VYN_AssertState StateFromHint(const char *hint)
{
    static const struct {
        const char *name;
        VYN_AssertState state;
    } kChoices[] = {
        {"abort", VYN_ASSERTION_ABORT},
        {"break", VYN_ASSERTION_BREAK},
        {"retry", VYN_ASSERTION_RETRY},
        {"ignore", VYN_ASSERTION_IGNORE},
        {"always_ignore", VYN_ASSERTION_ALWAYS_IGNORE},
    };
    for (const auto &choice : kChoices) {
        if (VYN_strcmp(hint, choice.name) == 0) {
            return choice.state;
        }
    }
    return VYN_ASSERTION_ABORT;
}

// Reads one line of standard input and keeps its first character; the rest of the line is
// consumed so that a long answer is not read again as the next one. False at end of input.
bool ReadAnswer(int *first)
{
    int c = getc(stdin);
    if (c == EOF) {
        return false;
    }
    *first = c;
    while (c != '\n' && c != EOF) {
        c = getc(stdin);
    }
    return true;
}

VYN_AssertState PromptOnConsole()
{
    for (;;) {
        fprintf(stderr, "Abort/Break/Retry/Ignore/AlwaysIgnore? [abriA] : ");
        fflush(stderr);
        int answer;
        if (!ReadAnswer(&answer)) {
            return VYN_ASSERTION_ABORT;
        }
        switch (answer) {
        case 'a':
            return VYN_ASSERTION_ABORT;
        case 'b':
            return VYN_ASSERTION_BREAK;
        case 'r':
            return VYN_ASSERTION_RETRY;
        case 'i':
            return VYN_ASSERTION_IGNORE;
        case 'A':
            return VYN_ASSERTION_ALWAYS_IGNORE;
        default:
            break; // ask again
        }
    }
}

} // namespace

namespace vyn::assert_prompt {

VYN_AssertState VYNCALL DefaultAssertionHandler(const VYN_AssertData *data, void *)
{
    static const char kFormat[] = "Assertion failure at %s (%s:%d), triggered %u %s:\n  '%s'";
    const char *times = data->trigger_count == 1 ? "time" : "times";

    char stack_buffer[256];
    char *message = stack_buffer;
    int length = VYN_snprintf(stack_buffer, sizeof(stack_buffer), kFormat, data->function,
                              data->filename, data->linenum, data->trigger_count, times,
                              data->condition);
    if (length < 0) {
        return VYN_ASSERTION_ABORT;
    }
    vyn::MallocPtr<char> heap_buffer;
    if (static_cast<size_t>(length) >= sizeof(stack_buffer)) {
        heap_buffer.reset(static_cast<char *>(VYN_malloc(static_cast<size_t>(length) + 1)));
        if (heap_buffer) {
            length = VYN_snprintf(heap_buffer.get(), static_cast<size_t>(length) + 1, kFormat,
                                  data->function, data->filename, data->linenum,
                                  data->trigger_count, times, data->condition);
            if (length < 0) {
                return VYN_ASSERTION_ABORT;
            }
            message = heap_buffer.get();
        } else {
            stack_buffer[0] = '\0';
        }
    }

    VYN_LogMessage(VYN_LOG_CATEGORY_ASSERT, VYN_LOG_PRIORITY_WARN, "\n\n%s\n\n", message);

    const char *hint = VYN_GetHint(VYN_HINT_ASSERT);
    if (hint) {
        return StateFromHint(hint);
    }

    VYN_AssertState choice;
    if (ShowAssertionMessageBox(message, &choice)) {
        return choice;
    }
    return PromptOnConsole();
}

} // namespace vyn::assert_prompt
