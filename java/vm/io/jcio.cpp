// jcio.cpp: the natives of java.io's file streams and System's standard
// stream setters (see io/jcio.h).
#include "io/jcio.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "link/jvlink.h"
#include "beanvm16/jvsys.h"
#include "jni/jvjni.h"
#include "classes/jcshared.h"
#include "win16/dosfile.h"

namespace {

constexpr int32 kReadOnly = DOS_O_RDONLY;
constexpr int32 kCreateTruncate = DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC;
// Without DOS_O_TRUNC, what the file already holds stays and new bytes go after it;
// kCreateTruncate empties it instead.
constexpr int32 kCreateAppend = DOS_O_WRONLY | DOS_O_APPEND | DOS_O_CREAT;
// Creates a missing file but never truncates an existing one, so opening for random access keeps
// the old contents.
constexpr int32 kReadWrite = DOS_O_RDWR | DOS_O_CREAT;
constexpr int32 kCreatedMode = 0664;
// The longest path a failed open names, in UTF-8 bytes with its zero.
constexpr int32 kPathMessageSize = 128;
constexpr int kInterrupted = 4;
// These values go to sysFdSeek unchanged, so the numbers matter and must not be reordered.
enum Whence : int32 { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

// The bodies as the class library lays them out: the stream's
// FileDescriptor first, the descriptor word first in that.
struct StreamBody {
  HObject *fd;
};
struct DescriptorBody {
  int32 word;
};

// Does no null check: callers pass a descriptor already tested, or the receiver itself.
int32 *wordOf(HObject *descriptor) { return &static_cast<DescriptorBody *>(descriptor->body)->word; }

// The stream's descriptor word; null with NullPointerException raised for
// a stream without a FileDescriptor.
int32 *streamWord(HObject *self) {
  HObject *fd = static_cast<StreamBody *>(self->body)->fd;
  return jc::RefusedAsNull(fd, "null FileDescriptor") ? nullptr : wordOf(fd);
}

// Only raises the exception; control comes back here, so each caller must still return a value of
// its own.
void raiseIO(const char *message) { SignalError(nullptr, "java/io/IOException", message); }

// Takes the text from errno as it stands now, so call it before other work can overwrite errno.
void raiseErrorText() { raiseIO(strerror(errno)); }

void raiseIndex() { SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", nullptr); }

// Java passes 64-bit positions while the seeks here take an int32; 2147483647 fits, 2147483648
// does not.
bool fitsIn32(int64 value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Opens the path into the stream's own descriptor word. A failed open raises IOException with the
// path as its message, not the errno text. nullPathMessage may itself be null, as it is for
// RandomAccessFile.
void openPath(HObject *self, Hjava_lang_String *path, const char *nullPathMessage, int32 flags, int32 mode) {
  int32 *word = streamWord(self);
  if (word == nullptr || jc::RefusedAsNull(path, nullPathMessage)) return;
  char *name = makePlatformCString(path);
  if (name == nullptr) return;
  // sysFdOpen is handed the word itself; its result serves only as the test for success.
  if (sysFdOpen(word, name, flags, mode) >= 0) return;
  char message[kPathMessageSize];
  if (javaString2UTF(path, message, sizeof message) != nullptr) raiseIO(message);
}

// The bytes from `offset` to the end of the piece holding it.
int32 runFrom(HArray *data, int32 offset) {
  if (!IsPiecedMethods(data->methods)) return ArrayLength(data) - offset;
  // An offset on a piece boundary gives a whole piece, and one byte before the next boundary gives
  // 1. In the last piece this can reach past the array's end, so callers also limit it by the
  // bytes they have left.
  return ARRAY_PIECE_BYTES - offset % ARRAY_PIECE_BYTES;
}

// One read of up to `length` bytes; an interrupted read is tried again.
int32 readRetrying(int32 *word, void *buffer, int32 length) {
  for (;;) {
    // Cleared on each pass, so that an old interrupt code cannot make a different failure look
    // like an interrupted read.
    errno = 0;
    const int32 n = sysFdRead(word, buffer, length);
    // A pending exception ends the loop even after an interrupt, so it reaches the Java caller
    // instead of being held up by another read.
    if (n >= 0 || errno != kInterrupted || exceptionOccurred(EE())) return n;
  }
}

// Returns 0 to 255, or -1 for both end of file and failure; only failure leaves an exception
// pending. A byte of 0xFF comes back as 255, since it is unsigned, and so is not taken for -1.
int32 readByte(HObject *self, bool retryInterrupted) {
  int32 *word = streamWord(self);
  if (word == nullptr) return -1;
  uint8 byte;
  const int32 n = retryInterrupted ? readRetrying(word, &byte, 1) : sysFdRead(word, &byte, 1);
  if (n > 0) return byte;
  if (n < 0 && !exceptionOccurred(EE())) raiseErrorText();
  return -1;
}

// Reads into data[offset...] up to `length` bytes, or to the end of the
// piece the offset lies in: the count, or -1 at the end of the file.
int32 readInto(HObject *self, HArray *data, int32 offset, int32 length, bool retryInterrupted) {
  int32 *word = streamWord(self);
  if (word == nullptr || jc::RefusedAsNull(data, "null data array")) return -1;
  const int32 size = ArrayLength(data);
  // An offset equal to the size is allowed and ends in the zero-length return below.
  if (offset < 0 || offset > size) {
    raiseIndex();
    return -1;
  }
  // Cuts the request to the room left instead of refusing it: size 10, offset 8, length 5 reads at
  // most 2. A zero or negative length returns 0 before any read, so it is not mistaken for end of
  // file.
  length = std::min(length, size - offset);
  if (length <= 0) return 0;
  // One read needs contiguous memory, which a pieced array has only within a piece. Callers must
  // therefore accept a short count before the end of the file.
  length = std::min(length, runFrom(data, offset));
  void *at = ArrayElementAddress(data, offset);
  const int32 n = retryInterrupted ? readRetrying(word, at, length) : sysFdRead(word, at, length);
  if (n < 0) {
    if (!exceptionOccurred(EE())) raiseErrorText();
    return -1;
  }
  return n == 0 ? -1 : n;
}

void writeByte(HObject *self, int32 byte) {
  int32 *word = streamWord(self);
  if (word == nullptr) return;
  // Keeps only the low eight bits: 0x1FF writes 0xFF.
  const uint8 b = static_cast<uint8>(byte);
  errno = 0;
  if (sysFdWrite(word, &b, 1) != 1 && !exceptionOccurred(EE())) raiseErrorText();
}

// Writes every byte of data[offset, offset + length), piece by piece;
// a short write goes on with the rest, one that moves nothing fails.
void writeFrom(HObject *self, HArray *data, int32 offset, int32 length, const char *nullArrayMessage) {
  int32 *word = streamWord(self);
  if (word == nullptr || jc::RefusedAsNull(data, nullArrayMessage)) return;
  // Subtracting avoids the overflow that offset + length could cause. With size 10, offset 12 and
  // length 0, the test is 0 > -2, so it is refused; offset 10 with length 0 passes and writes
  // nothing.
  if (offset < 0 || length < 0 || length > ArrayLength(data) - offset) {
    raiseIndex();
    return;
  }
  while (length > 0) {
    errno = 0;
    // The address is worked out anew on each pass because the next piece need not follow this one
    // in memory.
    const int32 n = sysFdWrite(word, ArrayElementAddress(data, offset), std::min(length, runFrom(data, offset)));
    if (n <= 0) {
      if (exceptionOccurred(EE())) return;
      // A write that moves nothing and sets no errno gets a fixed text, as strerror(0) would
      // describe no error.
      raiseIO(n < 0 || errno != 0 ? strerror(errno) : "no bytes written");
      return;
    }
    // With 10 bytes to write from offset 0 and 6 taken, the next pass writes 4 from offset 6.
    // Bytes already written stay written if a later pass fails.
    offset += n;
    length -= n;
  }
}

void closeStream(HObject *self) {
  int32 *word = streamWord(self);
  if (word != nullptr) sysFdClose(word);
}

// The position after a seek; -1 with IOException raised.
int32 seekTo(int32 *word, int32 offset, Whence whence) {
  errno = 0;
  const int32 position = sysFdSeek(word, offset, whence);
  if (position < 0 && !exceptionOccurred(EE())) raiseErrorText();
  return position;
}

void setThroughJNI(JNIEnv *env, const char *field, const char *signature, HObject *stream) {
  jclass system = (*env)->FindClass(env, "java/lang/System");
  if (system == 0) return;
  jobject local = jni::NewLocal(env, stream);
  // A zero reference is right for a null stream, which sets the field to null. For a real stream
  // it means no reference was made, so the field is left alone.
  if (local != 0 || stream == nullptr) {
    jfieldID id = (*env)->GetStaticFieldID(env, system, field, signature);
    if (id != nullptr) (*env)->SetStaticObjectField(env, system, id, local);
    (*env)->DeleteLocalRef(env, local);
  }
  (*env)->DeleteLocalRef(env, system);
}

// Sets one of System's final stream fields through the calling thread's
// JNI environment (which sets final fields as any other), inside a local
// frame of its own, so the thread's local table is left as it was found.
void setSystemStream(const char *field, const char *signature, HObject *stream) {
  ExecEnv *ee = EE();
  JNILocalFrame saved;
  jni_OpenLocalFrame(ee, &saved);
  // A JNIEnv pointer is the address of the thread's jniEnv field, not the field's value.
  setThroughJNI(reinterpret_cast<JNIEnv *>(&ee->jniEnv), field, signature, stream);
  jni_CloseLocalFrame(ee, &saved);
}

}  // namespace

// A zero or negative word counts as not open.
int32 java_io_FileDescriptor_valid(HObject *self) { return *wordOf(self) > 0 ? 1 : 0; }

void java_io_FileDescriptor_sync(HObject *self) { sysFdSync(wordOf(self)); }

HObject *java_io_FileDescriptor_initSystemFD(void *, HObject *fd, int32 handle) {
  if (jc::RefusedAsNull(fd, "null FileDescriptor")) return nullptr;
  sysFdInit(wordOf(fd), handle);
  return fd;
}

void java_io_FileInputStream_open(HObject *self, Hjava_lang_String *path) {
  openPath(self, path, "null filename", kReadOnly, 0);
}

// Interrupted reads are retried here, while RandomAccessFile passes false and reports them.
int32 java_io_FileInputStream_read(HObject *self) { return readByte(self, true); }

int32 java_io_FileInputStream_readBytes(HObject *self, HArray *data, int32 offset, int32 length) {
  return readInto(self, data, offset, length, true);
}

// Returns the distance really moved, taken from the positions before and after: from 100 to 150
// gives 50. A negative count asks to move back.
int64 java_io_FileInputStream_skip(HObject *self, int64 count) {
  int32 *word = streamWord(self);
  if (word == nullptr) return 0;
  if (!fitsIn32(count)) {
    raiseIO("skip distance too large");
    return 0;
  }
  const int32 before = seekTo(word, 0, kFromCurrent);
  if (before < 0) return 0;
  const int32 after = seekTo(word, static_cast<int32>(count), kFromCurrent);
  return after < 0 ? 0 : int64{after} - before;
}

int32 java_io_FileInputStream_available(HObject *self) {
  int32 *word = streamWord(self);
  if (word == nullptr) return 0;
  int32 count = 0;
  errno = 0;
  if (sysFdAvailable(word, &count) == 0) return count;
  if (!exceptionOccurred(EE())) raiseErrorText();
  return 0;
}

void java_io_FileInputStream_close(HObject *self) { closeStream(self); }

void java_io_FileOutputStream_open(HObject *self, Hjava_lang_String *path) {
  openPath(self, path, "null filename", kCreateTruncate, kCreatedMode);
}

void java_io_FileOutputStream_openAppend(HObject *self, Hjava_lang_String *path) {
  openPath(self, path, "null filename", kCreateAppend, kCreatedMode);
}

void java_io_FileOutputStream_write(HObject *self, int32 byte) { writeByte(self, byte); }

void java_io_FileOutputStream_writeBytes(HObject *self, HArray *data, int32 offset, int32 length) {
  writeFrom(self, data, offset, length, nullptr);
}

void java_io_FileOutputStream_close(HObject *self) { closeStream(self); }

void java_io_RandomAccessFile_open(HObject *self, Hjava_lang_String *path, int32 writable) {
  // The read-only branch has no create flag, so a missing file fails to open; any nonzero writable
  // selects the other.
  if (writable != 0) openPath(self, path, nullptr, kReadWrite, kCreatedMode);
  else openPath(self, path, nullptr, kReadOnly, 0);
}

int32 java_io_RandomAccessFile_read(HObject *self) { return readByte(self, false); }

int32 java_io_RandomAccessFile_readBytes(HObject *self, HArray *data, int32 offset, int32 length) {
  return readInto(self, data, offset, length, false);
}

void java_io_RandomAccessFile_write(HObject *self, int32 byte) { writeByte(self, byte); }

void java_io_RandomAccessFile_writeBytes(HObject *self, HArray *data, int32 offset, int32 length) {
  writeFrom(self, data, offset, length, "null data array");
}

int64 java_io_RandomAccessFile_getFilePointer(HObject *self) {
  int32 *word = streamWord(self);
  return word != nullptr ? seekTo(word, 0, kFromCurrent) : 0;
}

void java_io_RandomAccessFile_seek(HObject *self, int64 position) {
  int32 *word = streamWord(self);
  if (word == nullptr) return;
  if (!fitsIn32(position)) raiseIO("seek position too large");
  else seekTo(word, static_cast<int32>(position), kFromStart);
}

// Finds the length by seeking to the end, then puts the position back: at 10 in a 200-byte file it
// seeks to 200, returns to 10 and answers 200. If any seek fails the result is 0 with the
// exception pending.
int64 java_io_RandomAccessFile_length(HObject *self) {
  int32 *word = streamWord(self);
  if (word == nullptr) return 0;
  const int32 here = seekTo(word, 0, kFromCurrent);
  if (here < 0) return 0;
  const int32 end = seekTo(word, 0, kFromEnd);
  if (end < 0 || seekTo(word, here, kFromStart) < 0) return 0;
  return end;
}

void java_io_RandomAccessFile_close(HObject *self) { closeStream(self); }

// The signature must match the field's declared type, since the lookup goes by name and signature
// together; in is an InputStream, the other two are PrintStreams.
void java_lang_System_setIn0(void *, HObject *stream) { setSystemStream("in", "Ljava/io/InputStream;", stream); }

void java_lang_System_setOut0(void *, HObject *stream) { setSystemStream("out", "Ljava/io/PrintStream;", stream); }

void java_lang_System_setErr0(void *, HObject *stream) { setSystemStream("err", "Ljava/io/PrintStream;", stream); }
