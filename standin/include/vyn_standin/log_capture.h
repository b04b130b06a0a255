/* Test-only view of what the liblog stand-in has recorded. Only tests include this header;
   the library itself sees nothing but <android/log.h>. */
#ifndef VYN_STANDIN_LOG_CAPTURE_H
#define VYN_STANDIN_LOG_CAPTURE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The stand-in keeps the newest VYN_STANDIN_LOG_CAPACITY records; texts longer than
   VYN_STANDIN_LOG_TEXT_MAX - 1 bytes are cut, as the system log cuts oversized records. */
#define VYN_STANDIN_LOG_CAPACITY 256
#define VYN_STANDIN_LOG_TAG_MAX 128
#define VYN_STANDIN_LOG_TEXT_MAX 4096

/* Number of records held (at most VYN_STANDIN_LOG_CAPACITY). */
int vyn_standin_log_count(void);
/* Copies record `index` (0 = oldest held) into the caller's buffers, each cut to fit and
   always terminated; any pointer may be NULL. Returns 1 when the record exists, else 0. */
int vyn_standin_log_entry(int index, int *prio, char *tag, size_t tag_size, char *text,
                          size_t text_size);
/* Forgets every record. */
void vyn_standin_log_clear(void);

#ifdef __cplusplus
}
#endif

#endif /* VYN_STANDIN_LOG_CAPTURE_H */
