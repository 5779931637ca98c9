// boundedread.h: reading a whole input file that must stay below a size,
// for the commands that take one (corvane js, preflock).  At most one byte
// past the limit is read, so an endless device or a huge file costs no
// more than the limit; a FIFO with no writer reads as empty instead of
// hanging the command.
#ifndef CORVANE_HOST_BOUNDEDREAD_H
#define CORVANE_HOST_BOUNDEDREAD_H

#include <cstddef>
#include <string>

// Appends to *text at most limit + 1 bytes of the file at path (more than
// limit bytes there means the file is too long).  False, with errno set,
// when the system refuses to open or read it (a folder, say).
bool corvane_ReadBounded(const char *path, size_t limit, std::string *text);

#endif
