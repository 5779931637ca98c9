/*
 * jcio.h: the natives of java.io's FileDescriptor, FileInputStream,
 * FileOutputStream and RandomAccessFile, and System's setIn0, setOut0 and
 * setErr0.
 *
 * Every stream's first field is its FileDescriptor, whose first field is
 * the descriptor word of the system layer (handle + 1; 0 never opened, -1
 * closed); all file work goes through the sysFd routines, so descriptors
 * 1 and 2 (words 2 and 3) reach the console writer and never a file.  A
 * stream without a FileDescriptor raises NullPointerException "null
 * FileDescriptor"; a failure of the system layer raises IOException with
 * the C library's text for the error number.  Ranges of byte arrays laid
 * out in pieces are read up to the end of the first piece they touch (a
 * short read) and written piece by piece in full.  Moves beyond what a
 * 32-bit position can hold raise IOException; an interrupted read is
 * tried again; a write that moves nothing raises IOException.
 */
#ifndef BEANVM16_JCIO_H
#define BEANVM16_JCIO_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(int32) java_io_FileDescriptor_valid(HObject *self);
PR_PUBLIC_API(void) java_io_FileDescriptor_sync(HObject *self);
PR_PUBLIC_API(HObject *) java_io_FileDescriptor_initSystemFD(void *unused, HObject *fd, int32 handle);

PR_PUBLIC_API(void) java_io_FileInputStream_open(HObject *self, Hjava_lang_String *path);
PR_PUBLIC_API(int32) java_io_FileInputStream_read(HObject *self);
PR_PUBLIC_API(int32) java_io_FileInputStream_readBytes(HObject *self, HArray *data, int32 offset, int32 length);
PR_PUBLIC_API(int64) java_io_FileInputStream_skip(HObject *self, int64 count);
PR_PUBLIC_API(int32) java_io_FileInputStream_available(HObject *self);
PR_PUBLIC_API(void) java_io_FileInputStream_close(HObject *self);

PR_PUBLIC_API(void) java_io_FileOutputStream_open(HObject *self, Hjava_lang_String *path);
PR_PUBLIC_API(void) java_io_FileOutputStream_openAppend(HObject *self, Hjava_lang_String *path);
PR_PUBLIC_API(void) java_io_FileOutputStream_write(HObject *self, int32 byte);
PR_PUBLIC_API(void) java_io_FileOutputStream_writeBytes(HObject *self, HArray *data, int32 offset, int32 length);
PR_PUBLIC_API(void) java_io_FileOutputStream_close(HObject *self);

PR_PUBLIC_API(void) java_io_RandomAccessFile_open(HObject *self, Hjava_lang_String *path, int32 writable);
PR_PUBLIC_API(int32) java_io_RandomAccessFile_read(HObject *self);
PR_PUBLIC_API(int32) java_io_RandomAccessFile_readBytes(HObject *self, HArray *data, int32 offset, int32 length);
PR_PUBLIC_API(void) java_io_RandomAccessFile_write(HObject *self, int32 byte);
PR_PUBLIC_API(void) java_io_RandomAccessFile_writeBytes(HObject *self, HArray *data, int32 offset, int32 length);
PR_PUBLIC_API(int64) java_io_RandomAccessFile_getFilePointer(HObject *self);
PR_PUBLIC_API(void) java_io_RandomAccessFile_seek(HObject *self, int64 position);
PR_PUBLIC_API(int64) java_io_RandomAccessFile_length(HObject *self);
PR_PUBLIC_API(void) java_io_RandomAccessFile_close(HObject *self);

/* Set System.in (out, err) to the stream, final as the fields are. */
PR_PUBLIC_API(void) java_lang_System_setIn0(void *unused, HObject *stream);
PR_PUBLIC_API(void) java_lang_System_setOut0(void *unused, HObject *stream);
PR_PUBLIC_API(void) java_lang_System_setErr0(void *unused, HObject *stream);

PR_END_EXTERN_C

#endif
