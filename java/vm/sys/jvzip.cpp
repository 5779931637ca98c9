// jvzip.cpp: the zip archive reader (see sys/jvzip.h).

#include "sys/jvzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "basert16/prfile.h"
#include "basert16/prhost.h"
#include "basert16/prmon.h"
#include "basert16/prthread.h"
#include "win16/dosfile.h"

namespace {

// get32 reads these low byte first, so 0x06054B50 lies in the file as the bytes 50 4B 05 06.
constexpr uint32 kEndSignature = 0x06054B50;
constexpr uint32 kCenSignature = 0x02014B50;
constexpr uint32 kLocSignature = 0x04034B50;
constexpr uint32 kDescriptorSignature = 0x08074B50;
// Fixed parts only. The name, extra field and comment that follow a header are counted by 16-bit
// lengths inside it and must be added to find what comes next.
constexpr uint32 kEndSize = 22;
constexpr uint32 kCenSize = 46;
constexpr uint32 kLocSize = 30;
// The END record lies within this many bytes of the end of the file.
constexpr uint32 kEndSearchSpan = 65535;
// Windows of the backward search; each is followed by the first bytes of
// the window above it, so a signature across the boundary is still seen.
constexpr uint32 kSearchWindow = 64;
constexpr uint32 kSignatureSize = 4;
constexpr uint32 kReadStep = 4096;
constexpr uint32 kInflateInput = 16000;
constexpr uint32 kInflateOutput = 4096;
// zlib compares only the first character of this string with its own version, so any 1.x library
// accepts it. The structure size passed beside it must match exactly.
constexpr const char kZlibVersion[] = "1.0.4";
constexpr const char kInflateFailed[] = "Error while reading compressed zip file entry";

// The zip monitor, made on first use.
PRMonitor *g_monitor = nullptr;
// The archive whose file is open (at most one at a time).
zip_t *g_holder = nullptr;
// The inflation stream, made on the first deflated read and reset after
// each member.
z_stream *g_stream = nullptr;
// Inflation buffers: used only under the zip monitor, so one pair serves
// every thread without weighing on the threads' copied stacks.
uint8 g_input[kInflateInput];
uint8 g_output[kInflateOutput];
ZipErrorReporter g_reporter = nullptr;
// The text of the last failure, for callers that tell the user why.
const char *g_lastFailure = nullptr;

uint32 get16(const uint8 *p) { return p[0] | (p[1] << 8); }
// Headers start at arbitrary, often odd, offsets, so the value is built byte by byte instead of
// through a cast pointer. The top byte is widened to unsigned first because shifting it as an int
// could reach the sign bit.
uint32 get32(const uint8 *p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32>(p[3]) << 24);
}

// Keeps the pointer, not a copy, so a message must outlive the call; string literals and zlib's
// constant texts do. A second report in the same operation replaces the first one's text.
void report(zip_t *zip, const char *message) {
  g_lastFailure = message;
  if (g_reporter != nullptr) g_reporter(zip, message);
}

// Fails with perror of the path, as the run-time library's seek would.
bool seekTo(zip_t *zip, uint64 offset) {
  // The seek takes a signed offset, so anything above 0x7FFFFFFF would arrive as a negative
  // position and is refused before the cast.
  if (offset > 0x7FFFFFFF ||
      dos_lseek(zip->fd, static_cast<LONG>(offset), SEEK_SET) != static_cast<LONG>(offset)) {
    rt_perror(zip->fn);
    return false;
  }
  return true;
}

// A short read is not a failure: the loop goes on from where it stopped, in steps of at most 4096
// bytes. End of file or an error before `count` bytes gives false, with part of the buffer already
// overwritten. A count of 0 succeeds without reading.
bool readFully(zip_t *zip, void *buffer, uint32 count) {
  auto *to = static_cast<uint8 *>(buffer);
  while (count > 0) {
    uint32 step = std::min(count, kReadStep);
    int32 got = PR_READ(zip->fd, to, static_cast<int32>(step));
    if (got <= 0) return false;
    to += got;
    count -= static_cast<uint32>(got);
  }
  return true;
}

// Each caller names an absolute offset, so nothing depends on where an earlier read left the file
// position.
bool readAt(zip_t *zip, uint64 offset, void *buffer, uint32 count) {
  return seekTo(zip, offset) && readFully(zip, buffer, count);
}

// The END record whose comment runs exactly to the end of the file.
bool findEnd(zip_t *zip) {
  LONG length = dos_lseek(zip->fd, 0, SEEK_END);
  if (length < 0) {
    rt_perror(zip->fn);
    report(zip, "Fatal read error while searching for END record");
    return false;
  }
  const uint32 fileEnd = static_cast<uint32>(length);
  // The lowest offset searched; a file shorter than the span is searched down to its first byte.
  const uint32 floor = fileEnd > kEndSearchSpan ? fileEnd - kEndSearchSpan : 0;
  uint8 window[kSearchWindow + kSignatureSize];
  uint32 carried = 0;  // bytes of the window above, kept behind this one
  // Works down from the end of the file. For a file of 100 bytes the windows are 36 to 99 and then
  // 0 to 35; the second also holds bytes 36 to 39, so a signature starting at 34 is still
  // recognised.
  for (uint32 top = fileEnd; top > floor;) {
    uint32 base = top - floor > kSearchWindow ? top - kSearchWindow : floor;
    uint32 count = top - base;
    uint8 above[kSignatureSize];
    // The first bytes of the previous window must be saved before readAt overwrites them; they are
    // then appended behind the new window. In the first round `carried` is 0 and nothing is
    // copied.
    std::memcpy(above, window, carried);
    if (!readAt(zip, base, window, count)) {
      report(zip, "Fatal read error while searching for END record");
      return false;
    }
    std::memcpy(window + count, above, carried);
    const uint32 held = count + carried;
    for (uint32 i = count; i-- > 0;) {
      const uint32 at = base + i;
      // The last three bytes of the topmost window have no room for a signature and are skipped;
      // in lower windows the carried bytes provide that room.
      if (i + kSignatureSize > held || get32(window + i) != kEndSignature) continue;
      if (uint64{at} + kEndSize > fileEnd) continue;
      uint8 record[kEndSize];
      if (i + kEndSize <= held) {
        // A record that lies wholly in the window is copied out; one that runs past the carried
        // bytes is read again from the file into its own buffer, which leaves the window intact
        // for the search.
        std::memcpy(record, window + i, kEndSize);
      } else if (!readAt(zip, at, record, kEndSize)) {
        report(zip, "Read error while searching for END record");
        return false;
      }
      // The signature bytes may also occur inside the comment or in member data, so the comment
      // length must account for the rest of the file. With 1000 bytes and a record at 968, it must
      // be 1000 - (968 + 22) = 10. Otherwise the search goes on downwards.
      if (get16(record + 20) == fileEnd - (at + kEndSize)) {
        zip->endpos = at;
        return true;
      }
    }
    carried = std::min(count, kSignatureSize);
    top = base;
  }
  report(zip, "Unable to locate end-of-central-directory record");
  return false;
}

// Also serves a table that was only partly filled: the array was allocated zeroed, so entries that
// were not reached have a null name.
void freeEntries(zip_t *zip) {
  if (zip->entries == nullptr) return;
  for (uint32 i = 0; i < zip->nel; ++i) rt_free(zip->entries[i].name);
  rt_free(zip->entries);
  zip->entries = nullptr;
}

// Fills entry `e` from the CEN header at `at` of the directory `cen` of
// `size` bytes; the offset of the next header, or 0 on failure.
uint64 readCenHeader(zip_t *zip, const uint8 *cen, uint64 size, uint64 at, uint32 prefix,
                     zip_entry *e) {
  if (at + kCenSize > size) {
    report(zip, "Invalid CEN header");
    return 0;
  }
  // The fixed part is known to lie inside the directory from here on, so the reads at offsets up
  // to 42 need no checks of their own.
  const uint8 *h = cen + at;
  if (get32(h) != kCenSignature) {
    report(zip, "Invalid central directory header signature");
    return 0;
  }
  const uint32 nameLength = get16(h + 28);
  // With a 23-byte name and no extra field or comment, a header at 0 gives 0 + 46 + 23 = 69. A
  // good result is thus at least 46, which leaves 0 free to mean failure.
  const uint64 next = at + kCenSize + nameLength + get16(h + 30) + get16(h + 32);
  // The name must be checked before it is copied; the extra field and comment are not read here,
  // so their extent can wait for the test of `next`.
  if (at + kCenSize + nameLength > size) {
    report(zip, "Invalid CEN header");
    return 0;
  }
  // The name belongs to the entry as soon as it is stored. Later failures return without freeing
  // it, and freeEntries releases it with the rest.
  e->name = static_cast<char *>(rt_malloc(nameLength + 1));
  if (e->name == nullptr) {
    report(zip, "Out of memory reading CEN header file name");
    return 0;
  }
  std::memcpy(e->name, h + kCenSize, nameLength);
  e->name[nameLength] = '\0';
  e->method = static_cast<uint16>(get16(h + 10));
  e->modtime = static_cast<uint16>(get16(h + 12));
  e->csize = get32(h + 20);
  e->size = get32(h + 24);
  const uint64 offset = uint64{get32(h + 42)} + prefix;
  // A member's data has to end before the central directory begins. Passing this test also proves
  // that the offset fits 32 bits, since cenpos does, so the narrowing below loses nothing.
  if (offset + e->csize > zip->cenpos || next > size) {
    report(zip, "Invalid CEN header");
    return 0;
  }
  e->offset = static_cast<uint32>(offset);
  return next;
}

// On failure the entries read so far stay attached to `zip`; zip_open then frees them through
// freeArchive.
bool readCentralDirectory(zip_t *zip) {
  if (!findEnd(zip)) return false;
  uint8 end[kEndSize];
  if (!readAt(zip, zip->endpos, end, kEndSize)) {
    report(zip, "Read error while searching for END record");
    return false;
  }
  if (get32(end) != kEndSignature) {
    report(zip, "Invalid END signature");
    return false;
  }
  const uint32 cenSize = get32(end + 12);
  const uint32 cenOffset = get32(end + 16);
  const uint32 total = get16(end + 10);
  // The order matters: the first test keeps the subtraction in the second from wrapping. The third
  // requires room for `total` fixed headers, so the table allocated below cannot be far larger
  // than the directory justifies.
  if (cenSize > zip->endpos || zip->endpos - cenSize < cenOffset ||
      cenSize < uint64{kCenSize} * total) {
    report(zip, "Invalid end-of-central-directory header");
    return false;
  }
  // The count for this disk and the count for the whole archive differ when an archive is split
  // over several disks.
  if (get16(end + 8) != total) {
    report(zip, "Cannot contain more than one drive");
    return false;
  }
  zip->cenpos = zip->endpos - cenSize;
  // The directory must end where the END record starts, so its real position follows from its
  // size. With endpos 1100, cenSize 200 and a recorded offset of 700, it starts at 900 and the
  // prefix is 200, which is added to each member's offset.
  const uint32 prefix = zip->cenpos - cenOffset;
  // One extra element keeps the request above zero bytes for an archive without members. Zeroed
  // memory is required, because freeEntries walks all `nel` entries even if reading stops early.
  zip->entries = static_cast<zip_entry *>(rt_calloc(total + 1, sizeof(zip_entry)));
  if (zip->entries == nullptr) {
    report(zip, "Out of memory allocating lookup table");
    return false;
  }
  zip->nel = total;
  auto *cen = static_cast<uint8 *>(rt_malloc(cenSize + 1));
  if (cen == nullptr) {
    report(zip, "Out of memory allocating central directory buffer");
    return false;
  }
  // From here failures only clear `ok`, so that control still reaches the release of the temporary
  // directory buffer.
  bool ok = readAt(zip, zip->cenpos, cen, cenSize);
  if (!ok) report(zip, "Fatal error while reading central directory");
  uint64 at = 0;
  for (uint32 i = 0; ok && i < total; ++i) {
    at = readCenHeader(zip, cen, cenSize, at, prefix, &zip->entries[i]);
    ok = at != 0;
  }
  rt_free(cen);
  if (!ok) return false;
  // findEntry searches with the same strcmp order; changing one without the other would make
  // members impossible to find. Sorting has to wait until each entry has its name.
  std::sort(zip->entries, zip->entries + total, [](const zip_entry &a, const zip_entry &b) {
    return std::strcmp(a.name, b.name) < 0;
  });
  return true;
}

// Makes `zip` the archive that holds the open file (under the monitor).
bool holdFile(zip_t *zip) {
  if (g_holder == zip) return true;
  // The old holder gives up its descriptor even if the open below then fails. Its table remains
  // valid, and its file is opened again by the next zip_get on it.
  if (g_holder != nullptr) {
    PR_CLOSE(g_holder->fd);
    g_holder->fd = 0;
    g_holder = nullptr;
  }
  intn fd = PR_OpenFile(zip->fn, DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (fd < 0) {
    rt_perror(zip->fn);
    return false;
  }
  zip->fd = fd;
  g_holder = zip;
  return true;
}

const zip_entry *findEntry(const zip_t *zip, const char *name) {
  if (zip == nullptr || name == nullptr) return nullptr;
  const zip_entry *first = zip->entries;
  const zip_entry *last = zip->entries + zip->nel;
  // Binary search for the first name not less than `name`; that may be a different name or the end
  // of the table, so the hit is compared again. Where names repeat, the first in the sorted table
  // is taken.
  const zip_entry *hit = std::lower_bound(first, last, name, [](const zip_entry &e, const char *n) {
    return std::strcmp(e.name, n) < 0;
  });
  return hit != last && std::strcmp(hit->name, name) == 0 ? hit : nullptr;
}

bool streamReady() {
  if (g_stream != nullptr) return true;
  // Zeroed memory leaves the allocator fields null, which makes zlib use its own default
  // allocation functions.
  g_stream = static_cast<z_stream *>(rt_calloc(1, sizeof(z_stream)));
  if (g_stream == nullptr) return false;
  // Negative window bits select raw deflate data, which is how zip members are stored: no zlib
  // header in front and no checksum behind.
  if (inflateInit2_(g_stream, -MAX_WBITS, kZlibVersion, sizeof(z_stream)) != Z_OK) {
    // The message is read from the stream, so the report has to come before the stream is freed.
    report(nullptr, g_stream->msg != nullptr ? g_stream->msg : kInflateFailed);
    rt_free(g_stream);
    g_stream = nullptr;
    return false;
  }
  return true;
}

// Inflates the raw deflate data of `e` (at the file's position) into
// exactly e->size bytes; more output than that is a fault of the archive.
bool inflateMember(zip_t *zip, const zip_entry *e, uint8 *to) {
  // Relies on total_in and total_out being 0 at entry; readMember resets the stream after each
  // member to keep that so.
  z_stream *s = g_stream;
  s->next_in = g_input;
  s->avail_in = 0;
  uint32 written = 0;
  bool outputFull = false;
  for (;;) {
    // If the last call filled the output buffer, inflate may still hold output that needs no new
    // input, so it is called again before more is read.
    if (s->avail_in == 0 && !outputFull) {
      // All bytes read so far have been consumed here, so total_in equals the bytes read. For
      // csize 40000, full reads take 16000, 16000 and 8000 bytes. Once csize is used up the step
      // is 0, and a stream that has not ended is reported as an unexpected EOF.
      uint32 step = std::min(kInflateInput, e->csize - static_cast<uint32>(s->total_in));
      int32 got = step > 0 ? PR_READ(zip->fd, g_input, static_cast<int32>(step)) : 0;
      if (got <= 0) {
        const char *why = got == 0 ? "Unexpected EOF" : PR_GetErrorString();
        report(zip, *why != '\0' ? why : kInflateFailed);
        return false;
      }
      s->next_in = g_input;
      s->avail_in = static_cast<uInt>(got);
    }
    s->next_out = g_output;
    s->avail_out = kInflateOutput;
    int rc = inflate(s, Z_PARTIAL_FLUSH);
    const uint32 produced = kInflateOutput - s->avail_out;
    // Tested before the copy, so the caller's buffer is never overrun. `written` cannot exceed
    // e->size, so the subtraction does not wrap.
    if (produced > e->size - written) {
      report(zip, "Invalid entry compressed size");
      return false;
    }
    std::memcpy(to + written, g_output, produced);
    written += produced;
    outputFull = s->avail_out == 0;
    if (rc == Z_STREAM_END) {
      // The end of the stream is not enough: both totals must agree with the directory, so a
      // stream that ends early or leaves input unused is refused.
      if (s->total_in == e->csize && s->total_out == e->size) return true;
      report(zip, "Invalid entry compressed size");
      return false;
    }
    // This occurs after a call that exactly filled the output with nothing left pending. The new
    // output buffer is then untouched, `outputFull` is false, and the next round reads input.
    if (rc == Z_BUF_ERROR && s->avail_in == 0) continue;  // wants more input
    if (rc != Z_OK) {
      report(zip, s->msg != nullptr ? s->msg : kInflateFailed);
      return false;
    }
  }
}

// The member's bytes must have the CRC-32 its LOC header records, or, for
// a member written as a stream (flag bit 3), its data descriptor after the
// data (with or without the descriptor's signature).
bool checkCrc(zip_t *zip, const uint8 *loc, uint64 dataEnd, const uint8 *bytes, uint32 size) {
  uint32 expected = get32(loc + 14);
  if ((get16(loc + 6) & 8) != 0) {
    // Eight bytes cover both layouts: signature then CRC, or CRC then the next field.
    uint8 descriptor[8];
    if (dataEnd + sizeof descriptor > zip->cenpos || !readAt(zip, dataEnd, descriptor, sizeof descriptor)) {
      report(zip, "Fatal error while reading the member's data descriptor");
      return false;
    }
    expected = get32(descriptor) == kDescriptorSignature ? get32(descriptor + 4) : get32(descriptor);
  }
  uLong crc = crc32(0L, Z_NULL, 0);
  for (uint32 done = 0; done < size;) {
    // zlib takes the length as a uInt, so large members are fed in pieces of at most 1 GiB. A
    // member of size 0 skips the loop and keeps the initial value.
    const uInt piece = static_cast<uInt>(std::min<uint32>(size - done, 1u << 30));
    crc = crc32(crc, bytes + done, piece);
    done += piece;
  }
  if (static_cast<uint32>(crc) == expected) return true;
  report(zip, "CRC-32 does not match the member's data");
  return false;
}

// Runs under the zip monitor with the file already held by `zip`. The buffer must have room for
// e->size bytes, and its contents are unspecified after a failure.
bool readMember(zip_t *zip, const zip_entry *e, void *buffer) {
  uint8 loc[kLocSize];
  if (!readAt(zip, e->offset, loc, kLocSize)) {
    report(zip, "Fatal error while reading LOC header");
    return false;
  }
  if (get32(loc) != kLocSignature) {
    report(zip, "Invalid LOC header signature");
    return false;
  }
  if ((get16(loc + 6) & 1) != 0) {
    report(zip, "Member is encrypted");
    return false;
  }
  // The local header has its own name and extra lengths, which may differ from the directory's. An
  // offset of 100 with a 23-byte name and no extra field puts the data at 100 + 30 + 23 = 153. The
  // compressed size comes from the directory entry instead.
  const uint64 start = uint64{e->offset} + kLocSize + get16(loc + 26) + get16(loc + 28);
  if (start + e->csize > zip->cenpos) {
    report(zip, "Invalid LOC header");
    return false;
  }
  bool ok;
  if (e->method == 0) {
    ok = readAt(zip, start, buffer, e->size);
    if (!ok) report(zip, "Fatal error while reading LOC data");
  } else if (e->method != Z_DEFLATED) {
    report(zip, "Unsupported compression method");
    return false;
  } else {
    if (!streamReady()) return false;
    ok = seekTo(zip, start) && inflateMember(zip, e, static_cast<uint8 *>(buffer));
    // Done after failure too: a stream stopped halfway would otherwise pass its state and totals
    // on to the next member.
    inflateReset(g_stream);
  }
  return ok && checkCrc(zip, loc, start + e->csize, static_cast<const uint8 *>(buffer), e->size);
}

// Case counts. For "A.class" and ".class" the comparison starts at 7 - 6 = 1; an empty suffix
// matches any name.
bool endsWith(const char *name, const char *suffix, size_t suffixLength) {
  size_t length = std::strlen(name);
  return length >= suffixLength && std::memcmp(name + length - suffixLength, suffix, suffixLength) == 0;
}

void freeArchive(zip_t *zip) {
  freeEntries(zip);
  rt_free(zip->fn);
  rt_free(zip);
}

}  // namespace

int16 zip_lock(void) {
  if (g_monitor == nullptr) g_monitor = PR_NewNamedMonitor("zip monitor");
  if (g_monitor == nullptr) return 0;
  PR_EnterMonitor(g_monitor);
  return 1;
}

// Call only after zip_lock returned 1, once for each such call, from the same thread.
void zip_unlock(void) { PR_ExitMonitor(g_monitor); }

zip_t *zip_open(const char *path) {
  if (path == nullptr || !zip_lock()) return nullptr;
  g_lastFailure = nullptr;
  // Zeroed, so freeArchive can take the archive apart at whichever step the opening fails.
  auto *zip = static_cast<zip_t *>(rt_calloc(1, sizeof(zip_t)));
  if (zip != nullptr) zip->fn = rt_strdup(path);
  if (zip == nullptr || zip->fn == nullptr) {
    rt_free(zip);
    zip_unlock();
    return nullptr;
  }
  if (!holdFile(zip)) {
    freeArchive(zip);
    zip_unlock();
    return nullptr;
  }
  if (!readCentralDirectory(zip)) {
    PR_CLOSE(zip->fd);
    // The holder has to be forgotten before the archive is freed, or the next holdFile would close
    // a file through a dangling pointer.
    g_holder = nullptr;
    freeArchive(zip);
    zip = nullptr;
  }
  zip_unlock();
  return zip;
}

// The caller must be done with the archive: the entry names and table go with it.
void zip_close(zip_t *zip) {
  if (zip == nullptr || !zip_lock()) return;
  if (g_holder == zip) {
    PR_CLOSE(zip->fd);
    g_holder = nullptr;
  }
  zip_unlock();
  freeArchive(zip);
}

int16 zip_stat(zip_t *zip, const char *name, zip_stat_t *status) {
  const zip_entry *e = findEntry(zip, name);
  if (e == nullptr) return 0;
  std::memset(status, 0, sizeof(*status));
  status->st_size = static_cast<int32>(e->size);
  return 1;
}

const char *zip_LastFailure(void) { return g_lastFailure; }

int16 zip_get(zip_t *zip, const char *name, void *buffer, int32 size) {
  const zip_entry *e = findEntry(zip, name);
  // The size must equal the member's exactly, which callers can learn from zip_stat. The lock is
  // taken last, so a refusal by an earlier test returns with no monitor held.
  if (e == nullptr || size < 0 || e->size != static_cast<uint32>(size) || !zip_lock()) return 0;
  g_lastFailure = nullptr;  // a failure without a report leaves none
  bool ok = holdFile(zip) && readMember(zip, e, buffer);
  zip_unlock();
  return ok ? 1 : 0;
}

int32 zip_get_no_of_elements(zip_t *zip, const char *suffix) {
  if (zip == nullptr || suffix == nullptr) return 0;
  const size_t suffixLength = std::strlen(suffix);
  int32 count = 0;
  for (uint32 i = 0; i < zip->nel; ++i)
    if (endsWith(zip->entries[i].name, suffix, suffixLength)) ++count;
  return count;
}

// Names are packed one after another, each with its NUL, in table order. The result counts only
// copied names, so it can be lower than zip_get_no_of_elements for the same suffix.
int32 zip_list_files(zip_t *zip, const char *suffix, char *buffer, int32 size) {
  if (zip == nullptr || suffix == nullptr || buffer == nullptr) return 0;
  const size_t suffixLength = std::strlen(suffix);
  int32 copied = 0;
  size_t used = 0;
  for (uint32 i = 0; i < zip->nel; ++i) {
    const char *name = zip->entries[i].name;
    if (!endsWith(name, suffix, suffixLength)) continue;
    size_t length = std::strlen(name) + 1;
    // A name that does not fit is skipped, but later shorter ones may still go in. With 10 bytes,
    // "a.z" takes 4, "longer.z" would need 9 more and is passed over, and "q.z" brings the total
    // to 8. A negative size counts as 0.
    if (used + length > static_cast<size_t>(std::max<int32>(size, 0))) continue;
    std::memcpy(buffer + used, name, length);
    used += length;
    ++copied;
  }
  return copied;
}

ZipErrorReporter zip_SetErrorReporter(ZipErrorReporter reporter) {
  ZipErrorReporter previous = g_reporter;
  g_reporter = reporter;
  return previous;
}
