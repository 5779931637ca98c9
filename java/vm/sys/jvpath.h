/*
 * jvpath.h: the class path, its entries, Windows paths and the product's
 * own archives.
 *
 * The class path string is one text of the runtime's heap owned here
 * (elements separated by ';'); the entry list is built from it once, on
 * the first GetClassPathEntries, and lives until FreeClassPathEntries at
 * VM destruction.  Both are set during start-up and only read afterwards,
 * so they take no lock.  Paths stay DOS paths: '\' separators and drive
 * letters, mapped by the platform into the host's root folder.
 */
#ifndef BEANVM16_JVPATH_H
#define BEANVM16_JVPATH_H

#include "basert16/prmon.h"
#include "beanvm16/jvclasspath.h"
#include "sys/jvzip.h"

PR_BEGIN_EXTERN_C

enum { CPE_DIR = 0, CPE_ZIP = 1 };
/* States of an archive's zig (its signature object from the host). */
enum { ZIG_NOT_MADE = 0, ZIG_BEING_MADE = 1, ZIG_MADE = 2 };

/* One class path element. */
typedef struct cpe_t {
  int16 type;         /* CPE_DIR or CPE_ZIP */
  char *path;         /* into the list's copy of the class path, normalised */
  zip_t *zip;         /* the open archive, null until a class is first looked for */
  void *zig;          /* the archive's signature object, null for none */
  PRMonitor *monitor; /* made with `zip`; guards the making of the zig */
  int16 zigState;     /* ZIG_NOT_MADE ... */
} cpe_t;

/* The class path string and its setters (CLASSPATH, setCLASSPATH,
 * sysAddToClassPath) are the VM's face: beanvm16/jvclasspath.h. */

/* The entries in class path order, ended by a null pointer ("." and
 * "classes" without a class path); null when memory runs out (the next
 * call tries again). */
PR_PUBLIC_API(cpe_t **) GetClassPathEntries(void);
/* Closes every archive, releases every zig, destroys every monitor that
 * was made, and frees the list. */
PR_PUBLIC_API(void) FreeClassPathEntries(void);

/* 1 when the name ends with one of the product's own archive names (ASCII
 * case ignored), else 0. */
PR_PUBLIC_API(int16) sysIsSystemZipFile(const char *name);
/* 1 when the path's last name is one of the product's own archive names
 * (ASCII case ignored): the archive of the class library, whose classes
 * the default verify mode trusts; else 0. */
PR_PUBLIC_API(int16) sysIsClassLibraryArchive(const char *path);
/* Rewrites the path in place in Windows form: '\' separators, runs of them
 * one, a trailing one dropped (but not from "\" or a drive root); returns
 * it. */
PR_PUBLIC_API(char *) sysNativePath(char *path);
/* The canonical form: the full path, each existing name spelt as its
 * directory entry has it.  0, or -1 for a path of 260 characters or more,
 * one DOS can't hold, or a result that does not fit in `size` bytes. */
PR_PUBLIC_API(int16) sysCanonicalPath(const char *path, char *buffer, int32 size);

PR_END_EXTERN_C

#endif
