/*
 * jvzip.h: the reader of zip and jar archives on the class path.
 *
 * zip_open finds the end-of-central-directory record in the last 65,535
 * bytes of the file, reads the central directory into a table sorted by
 * name (unsigned bytes, case counting) and corrects every member's offset
 * by the bytes in front of the archive proper (a self-extracting stub).
 * Members are stored or raw-deflated.  Every header field is checked to lie
 * inside the directory or in front of it before it is used, all offset sums
 * are 64-bit, and inflation never writes past the member's size.
 *
 * At most one archive keeps its file open at a time: opening or reading
 * another closes it.  The zip monitor (re-entrant) guards that file, the
 * one inflation stream and zip_open / zip_close / zip_get; zip_stat and the
 * listing calls read the table, which never changes after zip_open, without
 * it.  Failures answer 0 or null; their texts go to the error reporter,
 * which does nothing until a caller installs one.
 */
#ifndef BEANVM16_JVZIP_H
#define BEANVM16_JVZIP_H

#include <stddef.h>

#include "basert16/prtypes.h"

PR_BEGIN_EXTERN_C

/* One member of an archive (20 bytes). */
typedef struct zip_entry {
  char *name;         /* NUL-terminated copy of the member name */
  uint32 size;        /* uncompressed */
  uint32 csize;       /* compressed */
  uint16 method;      /* 0 stored, 8 deflated */
  uint16 modtime;     /* DOS time of the central directory header */
  uint32 offset;      /* of the member's local header, stub included */
} zip_entry;

/* One open archive. */
typedef struct zip_t {
  char *fn;           /* copy of the archive's path */
  int16 fd;           /* runtime descriptor while this archive holds the file, else 0 */
  zip_entry *entries; /* sorted by name */
  uint32 nel;         /* members (the 16-bit total of the END record) */
  uint32 cenpos;      /* where the central directory really starts */
  uint32 endpos;      /* of the END record */
} zip_t;

/* What zip_stat fills: the run-time library's 30-byte status record, of
 * which only the size is set. */
typedef struct __attribute__((packed)) zip_stat_t {
  uint8 head[14];
  int32 st_size;
  uint8 tail[12];
} zip_stat_t;

#ifdef __cplusplus
static_assert(sizeof(zip_entry) == 20, "lookup entries are 20 bytes");
static_assert(sizeof(zip_stat_t) == 30 && offsetof(zip_stat_t, st_size) == 14,
              "the status record's size lies at offset 14");
#endif

/* Enters the zip monitor (made on first use): 1, or 0 when it can't be made. */
PR_PUBLIC_API(int16) zip_lock(void);
PR_PUBLIC_API(void) zip_unlock(void);

/* The archive, or null (the reason to the error reporter). */
PR_PUBLIC_API(zip_t *) zip_open(const char *path);
PR_PUBLIC_API(void) zip_close(zip_t *zip);
/* 1 and the size filled in when the member exists, else 0 (0 for null). */
PR_PUBLIC_API(int16) zip_stat(zip_t *zip, const char *name, zip_stat_t *status);
/* Reads the member's uncompressed bytes: 1, or 0 when it is missing, its
 * size is not `size`, it can't be read, or its bytes do not have the
 * CRC-32 its header records (the reason reported). */
PR_PUBLIC_API(int16) zip_get(zip_t *zip, const char *name, void *buffer, int32 size);
/* The text of the failure the last zip_open or zip_get reported (null
 * before any, or when it failed without a report); read under the zip
 * monitor to be sure it is the caller's own. */
PR_PUBLIC_API(const char *) zip_LastFailure(void);
/* Members whose names end with the suffix ("" counts all). */
PR_PUBLIC_API(int32) zip_get_no_of_elements(zip_t *zip, const char *suffix);
/* Copies each matching name with its NUL while it fits whole; the number
 * copied. */
PR_PUBLIC_API(int32) zip_list_files(zip_t *zip, const char *suffix, char *buffer,
                                    int32 size);

/* The error reporter: called with the archive (or null) and the failure's
 * text.  Returns the previous one; null restores the silent default. */
typedef void (*ZipErrorReporter)(zip_t *zip, const char *message);
PR_PUBLIC_API(ZipErrorReporter) zip_SetErrorReporter(ZipErrorReporter reporter);

PR_END_EXTERN_C

#endif
