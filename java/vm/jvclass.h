/*
 * jvclass.h: the class-file parser, class records without a class file,
 * and the helpers over parsed classes.
 *
 * ParseClassFile fills an empty class block (from AllocClassBlock) from the
 * bytes of a version-45 class file, checking its structure as it reads.
 * On any fault it stores the message in the reader and leaves through the
 * reader's jump buffer; what it made stays in the class's memory and goes
 * with it.  Every read first compares what it needs with the bytes left.
 */
#ifndef BEANVM16_JVCLASS_H
#define BEANVM16_JVCLASS_H

#include <setjmp.h>

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The reader of one parse. */
struct CICcontext {
  const uint8 *ptr; /* next byte */
  const uint8 *end; /* one past the last byte */
  ClassHandle *cb;
  jmp_buf jump;       /* taken with the message in `detail` */
  const char *detail;
};
typedef struct CICcontext CICcontext;

PR_PUBLIC_API(void) ParseClassFile(CICcontext *context, ClassHandle *cb, HObject *loader,
                                   const char *expectedName, void *zig, const char *memberName);

/* Reader operations (the compiler's attribute reader uses them too). */
PR_PUBLIC_API(uint32) get1byte(CICcontext *context);
PR_PUBLIC_API(uint32) get2bytes(CICcontext *context);
PR_PUBLIC_API(uint32) get4bytes(CICcontext *context);
PR_PUBLIC_API(void) getNbytes(CICcontext *context, uint32 count, char *destination);

/* SignatureArgWords: jvsig.h. */
/* The name of a Class entry (resolved or not), else null. */
PR_PUBLIC_API(char *) ConstantPoolClassName(cp_item *pool, uint32 index);

PR_PUBLIC_API(ClassHandle *) MakeArrayClassBlock(const char *name, int32 typeCode,
                                                 int32 dimensions, ClassHandle *element,
                                                 HObject *loader);
PR_PUBLIC_API(ClassHandle *) MakePrimitiveClassBlock(const char *name, char signature,
                                                     int32 typeCode, int32 valueSize,
                                                     int32 elementSize);
PR_PUBLIC_API(void) FreeClinitCode(ClassBlock *cb);

static inline uint8 *ConstantPoolTags(cp_item *pool) { return pool[0].tags; }

PR_END_EXTERN_C

#endif
