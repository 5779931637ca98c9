/*
 * hostnames.h: host file names a user gives (on a command line, in an
 * argument file, in a variable), handed to the DOS side whole.
 *
 * The DOS layer cuts every name of the working folder (drive C:) to 8.3,
 * where a host name like my-preferences.js or Main$Inner.class would name
 * another file or none.  So the host never hands such a name to DOS as it
 * is: the folder of a host file (or a host folder itself) is mounted in
 * C:'s root with whole names, and DOS reaches the file by a path below it
 * ("C:\CP1\Main$Inner.class").  A DOS path of the working folder
 * (C:\CLASSES: no name cut) names the host file or folder DOS finds by it,
 * mapped so too; a name that names nothing may be left as written only
 * when DOS too finds nothing by it.  Each host folder is mounted once per kind
 * (read-only, writable).
 */
#ifndef CORVANE_HOSTNAMES_H
#define CORVANE_HOSTNAMES_H

#include <string>

// How the DOS side uses the name: a class-path entry (a folder whose files
// are looked up by their whole names: always mapped), a file it reads
// (argument files, scripts), or a file it creates or replaces (a save).
// A file DOS reads whole as written (prefs.js, args/first.txt) goes as
// written.
enum class HostNameUse { ClassPath, Read, Write };

// The DOS path by which to reach the host file or folder `name`, in
// *dosPath: a path below a mounted folder of whole names, or `name` itself
// when it names nothing (for reading).  False, with the reason in *refusal, when
// the name cannot be used whole: the folder a file is to be written in
// does not exist, or the name names nothing while DOS would read it, cut
// to 8.3, as something that exists.  A name with a '\' is a DOS path.  Mounted
// folders are named `prefix` and a number (CP1, CP2 ...).
bool corvane_DosPathOf(const std::string &name, HostNameUse use, const char *prefix, std::string *dosPath,
                       std::string *refusal);

#endif
