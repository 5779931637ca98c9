/*
 * jciofile.h: the natives of java.io.File.
 *
 * Each takes the File's path (its first field) as platform text; a null
 * path raises NullPointerException and gives false, 0 or null.  Paths are
 * the DOS layer's, so none reaches outside drive C:'s root.  The status
 * natives give 0 (false) when the status cannot be read; times are
 * milliseconds since 1970.  list0 gives the directory's names without "."
 * and "..", in the order the directory search returns them (name order),
 * or null when the directory cannot be read; canonPath raises IOException
 * "bad path error" for a path DOS can't hold or one of 260 characters or
 * more.
 */
#ifndef BEANVM16_JCIOFILE_H
#define BEANVM16_JCIOFILE_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(int32) java_io_File_exists0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_canWrite0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_canRead0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_isFile0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_isDirectory0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_isAbsolute(HObject *self);
PR_PUBLIC_API(int64) java_io_File_lastModified0(HObject *self);
PR_PUBLIC_API(int64) java_io_File_lastAccessed0(HObject *self);
PR_PUBLIC_API(int64) java_io_File_lastStatusChange0(HObject *self);
PR_PUBLIC_API(int64) java_io_File_length0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_isLink0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_mkdir0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_renameTo0(HObject *self, HObject *destination);
PR_PUBLIC_API(int32) java_io_File_delete0(HObject *self);
PR_PUBLIC_API(int32) java_io_File_rmdir0(HObject *self);
PR_PUBLIC_API(HArray *) java_io_File_list0(HObject *self);
PR_PUBLIC_API(Hjava_lang_String *) java_io_File_canonPath(HObject *self, Hjava_lang_String *path);

PR_END_EXTERN_C

#endif
