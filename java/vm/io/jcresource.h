/*
 * jcresource.h: the natives of java.lang.ClassLoader that find a resource
 * on the system class path.
 *
 * Both walk the class path entries in order and take the first that
 * holds the name: a directory holding the file gives a FileInputStream on
 * the normalised path (a SecurityException of its constructor is cleared
 * and answers null), an archive holding the member a ByteArrayInputStream
 * of its bytes; the name form is "systemresource:/FILE<dir>/+/<name>" or
 * "systemresource:/ZIP<archive>/+/<name>".  A name holding "..", starting
 * with a separator or naming a drive reaches nothing, so no resource lies
 * outside its entry.  A member is read only when its recorded size is one
 * its compressed size can give: at most 2^31 - 1 bytes, equal to the
 * compressed size when stored, at most 1,032 times it plus 64 when
 * deflated.  Paths and names that do not fit 260 bytes, missing resources
 * and failed reads answer null with nothing raised.
 */
#ifndef BEANVM16_JCRESOURCE_H
#define BEANVM16_JCRESOURCE_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

PR_PUBLIC_API(HObject *) java_lang_ClassLoader_getSystemResourceAsStream0(void *unused, Hjava_lang_String *name);
PR_PUBLIC_API(Hjava_lang_String *) java_lang_ClassLoader_getSystemResourceAsName0(void *unused,
                                                                                  Hjava_lang_String *name);

PR_END_EXTERN_C

#endif
