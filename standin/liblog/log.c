/* Host stand-in for Android's liblog. Records every message in a bounded in-process ring so
   tests can read back what the library logged; stays silent unless VYN_STANDIN_LOG_ECHO=1,
   because the library's own default output already writes standard error. */
#define _GNU_SOURCE
#include <android/log.h>
#include <vyn_standin/log_capture.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Keeps the latest log messages in a fixed ring and hands them back by age. The formatting entry
   points both end in __android_log_write, which allocates the ring, stores the message and may
   echo it. The readers and the clear take the same mutex as the writer. Entry 0 is the oldest
   record, so an index names a different message once a full ring has dropped one. */
typedef struct LogRecord {
    int prio;
    char tag[VYN_STANDIN_LOG_TAG_MAX];
    char text[VYN_STANDIN_LOG_TEXT_MAX];
} LogRecord;

static pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;
static LogRecord *log_ring; /* allocated on first write, lives for the process */
static int log_first;       /* index of the oldest record */
static int log_held;        /* records currently held */

/* Needs size of at least 1, since size - 1 would wrap at 0. With size 4, "abcdef" becomes "abc".
   The cut counts bytes, so it can split a multibyte character. */
static void copy_cut(char *dst, size_t size, const char *src)
{
    size_t n = strlen(src);
    if (n >= size) {
        n = size - 1;
    }
    memcpy(dst, src, n);
    dst[n] = '\0';
}

static int echo_enabled(void)
{
    const char *echo = getenv("VYN_STANDIN_LOG_ECHO");
    return echo && strcmp(echo, "1") == 0;
}

static char priority_letter(int prio)
{
    /* Indexed by the priority itself: ANDROID_LOG_WARN is 5 and gives 'W'. The bounds test keeps
       unknown priorities out of the array. */
    static const char letters[] = "??VDIWEFS";
    return (prio >= 0 && prio <= ANDROID_LOG_SILENT) ? letters[prio] : '?';
}

int __android_log_write(int prio, const char *tag, const char *text)
{
    if (!tag) {
        tag = "";
    }
    if (!text) {
        text = "(null)";
    }

    pthread_mutex_lock(&log_lock);
    if (!log_ring) {
        log_ring = (LogRecord *)calloc(VYN_STANDIN_LOG_CAPACITY, sizeof(LogRecord));
        if (!log_ring) {
            pthread_mutex_unlock(&log_lock);
            return -12; /* -ENOMEM, as liblog reports failures */
        }
    }
    LogRecord *record;
    if (log_held < VYN_STANDIN_LOG_CAPACITY) {
        record = &log_ring[(log_first + log_held) % VYN_STANDIN_LOG_CAPACITY];
        ++log_held;
    } else {
        /* Full: the oldest record gives way. */
        record = &log_ring[log_first];
        /* With the ring full and the oldest in slot 0, the new record takes slot 0 and log_first
           becomes 1, so slot 0 now reads as the last entry. */
        log_first = (log_first + 1) % VYN_STANDIN_LOG_CAPACITY;
    }
    record->prio = prio;
    copy_cut(record->tag, sizeof(record->tag), tag);
    copy_cut(record->text, sizeof(record->text), text);
    pthread_mutex_unlock(&log_lock);

    /* The echo runs after the unlock and prints the caller's strings, so it can show text that the
       stored record has cut. */
    if (echo_enabled()) {
        fprintf(stderr, "%c/%s: %s\n", priority_letter(prio), tag, text);
    }
    return 1;
}

int __android_log_vprint(int prio, const char *tag, const char *fmt, va_list ap)
{
    char text[VYN_STANDIN_LOG_TEXT_MAX];
    if (!fmt) {
        return __android_log_write(prio, tag, NULL);
    }
    /* A result of sizeof(text) or more means the text was cut, which is accepted; a negative one
       is an error. */
    if (vsnprintf(text, sizeof(text), fmt, ap) < 0) {
        return -22; /* -EINVAL */
    }
    return __android_log_write(prio, tag, text);
}

int __android_log_print(int prio, const char *tag, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int result = __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return result;
}

int vyn_standin_log_count(void)
{
    pthread_mutex_lock(&log_lock);
    int held = log_held;
    pthread_mutex_unlock(&log_lock);
    return held;
}

int vyn_standin_log_entry(int index, int *prio, char *tag, size_t tag_size, char *text,
                          size_t text_size)
{
    int found = 0;
    pthread_mutex_lock(&log_lock);
    /* An index below log_held also proves that the ring was allocated, as log_held rises only
       after that. */
    if (index >= 0 && index < log_held) {
        const LogRecord *record = &log_ring[(log_first + index) % VYN_STANDIN_LOG_CAPACITY];
        if (prio) {
            *prio = record->prio;
        }
        if (tag && tag_size > 0) {
            copy_cut(tag, tag_size, record->tag);
        }
        if (text && text_size > 0) {
            copy_cut(text, text_size, record->text);
        }
        found = 1;
    }
    pthread_mutex_unlock(&log_lock);
    return found;
}

void vyn_standin_log_clear(void)
{
    pthread_mutex_lock(&log_lock);
    /* The ring stays allocated; its old contents are out of reach while log_held is 0. */
    log_first = 0;
    log_held = 0;
    pthread_mutex_unlock(&log_lock);
}
