// picbridg.cpp: the JPEG image decoder's native (picbridg/picbridg.h) and
// the library's static native table.
//
// The library's source manager reads the Java stream into the caller's
// buffer.  While `suspendable` is set (only around jpeg_consume_input, so
// that a progressive image's passes show what has arrived) it suspends
// instead of reading; everywhere else a read blocks until data or the end
// of the stream.  The end feeds an end-of-image marker, so a truncated
// image finishes normally.  A skip past the buffer while suspended is kept
// in `skipPending` and applied before the next read.
#include "picbridg/picbridg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvnative.h"
#include "beanvm16/jvobject.h"
#include "picdec16/jpegfile.h"

#include <jerror.h>

// gen/jpegnatives.tbl, written out by java/vm/gen/jvnatgen.py.
extern const PRStaticSymbol picbridgNatives[];
extern const NativeTableRow picbridgNatives_rows[];

const PRStaticSymbol *NODL_TABLE(void) { return picbridgNatives; }

const NativeTableRow *PicbridgNativeTableRows(void) { return picbridgNatives_rows; }

namespace {

constexpr char kFormatException[] = "basis/awt/image/ImageFormatException";

// The library's error manager, with the context an error jumps back to.
struct DecoderErrors {
  jpeg_error_mgr pub;  // first: the record's err points here
  std::jmp_buf jump;
};

// The source manager over the Java stream and the caller's buffer.
struct StreamSource {
  jpeg_source_mgr pub;  // first: the record's src points here
  HArray *bufferArray;  // the caller's byte[]
  HObject *inputStream;
  int16 suspendable;    // set only around jpeg_consume_input
  int32 skipPending;    // bytes still to skip that were not in the buffer
  JOCTET *bufferBytes;  // the buffer's first byte
  int32 bufferLength;   // the bytes used: the buffer's length, within its first piece
  ExecEnv *ee;
};

[[noreturn]] void jumpBack(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<DecoderErrors *>(cinfo->err)->jump, 1);
}

void sayNothing(j_common_ptr) {}

StreamSource *sourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<StreamSource *>(cinfo->src); }

[[noreturn]] void failWithPending(j_decompress_ptr cinfo) {
  (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
  __builtin_unreachable();  // error_exit never returns
}

// The library's warning for a stream that ended before the image did.
void warnEndOfStream(j_decompress_ptr cinfo) {
  cinfo->err->msg_code = JWRN_JPEG_EOF;
  (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
}

void putEndOfImage(JOCTET *at) {
  at[0] = 0xFF;
  at[1] = JPEG_EOI;
}

// read(buffer, offset, length) on the stream; a Java exception goes to the
// library's error path, where it stays pending.  A stream that claims more
// bytes than it was asked for is taken at the length asked.
int32 readStream(j_decompress_ptr cinfo, int32 offset, int32 length) {
  StreamSource *s = sourceOf(cinfo);
  const int32 n = execute_java_dynamic_method(s->ee, s->inputStream, "read", "([BII)I", s->bufferArray,
                                              offset, length);
  if (exceptionOccurred(s->ee)) failWithPending(cinfo);
  return n > length ? length : n;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
  StreamSource *s = sourceOf(cinfo);
  if (count < 0) return;
  count += s->skipPending;
  s->skipPending = 0;
  if (static_cast<long>(s->pub.bytes_in_buffer) >= count) {
    s->pub.next_input_byte += count;
    s->pub.bytes_in_buffer -= static_cast<size_t>(count);
    return;
  }
  count -= static_cast<long>(s->pub.bytes_in_buffer);
  if (s->suspendable) {
    s->skipPending = static_cast<int32>(count);
    s->pub.bytes_in_buffer = 0;
    s->pub.next_input_byte = s->bufferBytes;
    return;
  }
  int32 last = 0;
  while (count > 0) {
    last = readStream(cinfo, 0, s->bufferLength);
    if (last <= 0) break;  // the end (a stream answering 0 for ever ends too)
    count -= last;
  }
  if (count > 0) {
    warnEndOfStream(cinfo);
    putEndOfImage(s->bufferBytes);
    s->pub.next_input_byte = s->bufferBytes;
    s->pub.bytes_in_buffer = 2;
    return;
  }
  const long overshoot = -count;
  s->pub.bytes_in_buffer = static_cast<size_t>(overshoot);
  s->pub.next_input_byte = s->bufferBytes + (last - overshoot);
}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
  StreamSource *s = sourceOf(cinfo);
  if (s->suspendable) return FALSE;
  if (s->skipPending != 0) {
    skipInputData(cinfo, 0);
    if (s->pub.bytes_in_buffer > 0) return TRUE;  // what the skip read past the skipped bytes
  }
  int32 n = readStream(cinfo, 0, s->bufferLength);
  if (n <= 0) {
    warnEndOfStream(cinfo);
    putEndOfImage(s->bufferBytes);
    n = 2;
  }
  s->pub.next_input_byte = s->bufferBytes;
  s->pub.bytes_in_buffer = static_cast<size_t>(n);
  return TRUE;
}

void initSource(j_decompress_ptr cinfo) {
  StreamSource *s = sourceOf(cinfo);
  s->pub.next_input_byte = s->bufferBytes;
  s->pub.bytes_in_buffer = 0;
}

void termSource(j_decompress_ptr) {}

// Before a suspendable consume: keeps the unread bytes and reads what the
// stream says it has into the room behind them.
void topUp(j_decompress_ptr cinfo) {
  StreamSource *s = sourceOf(cinfo);
  const int32 available = execute_java_dynamic_method(s->ee, s->inputStream, "available", "()I");
  if (exceptionOccurred(s->ee)) failWithPending(cinfo);
  if (s->skipPending >= available) return;
  if (s->skipPending != 0) skipInputData(cinfo, 0);
  const int32 kept = static_cast<int32>(s->pub.bytes_in_buffer);
  std::memmove(s->bufferBytes, s->pub.next_input_byte, static_cast<size_t>(kept));
  s->pub.next_input_byte = s->bufferBytes;
  const int32 room = s->bufferLength - kept;
  if (room <= 0) return;
  int32 n = readStream(cinfo, kept, room);
  if (n <= 0) {
    warnEndOfStream(cinfo);
    n = 0;
    if (room >= 2) {  // else the next fill brings the marker
      putEndOfImage(s->bufferBytes + kept);
      n = 2;
    }
  }
  s->pub.bytes_in_buffer = static_cast<size_t>(kept + n);
}

// Consumes what has arrived: JPEG_SUSPENDED or JPEG_REACHED_EOI.
int consumeArrived(j_decompress_ptr cinfo) {
  StreamSource *s = sourceOf(cinfo);
  for (;;) {
    topUp(cinfo);
    s->suspendable = 1;
    const int result = jpeg_consume_input(cinfo);
    s->suspendable = 0;
    if (result == JPEG_SUSPENDED || result == JPEG_REACHED_EOI) return result;
  }
}

// The row array, and where the library writes a line: the array's body when
// it is one block, else a line of the library's image pool copied into the
// pieces after each read.
struct Row {
  HArray *array;
  bool grey;
  JDIMENSION width;
  JSAMPLE *line;  // the line the library fills
  bool pieced;
};

bool makeRow(j_decompress_ptr cinfo, Row *row) {
  row->array = ArrayAlloc(row->grey ? T_BYTE : T_INT, static_cast<int32>(row->width));
  if (row->array == nullptr) return false;
  row->pieced = IsPiecedMethods(row->array->methods);
  if (!row->pieced) {
    row->line = static_cast<JSAMPLE *>(row->array->body);
  } else {
    row->line = static_cast<JSAMPLE *>((*cinfo->mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, static_cast<size_t>(row->width) * 3));
  }
  return true;
}

// A 0x00RRGGBB pixel of a triple.
uint32 pixelOf(const JSAMPLE *rgb) {
  return (static_cast<uint32>(rgb[0]) << 16) | (static_cast<uint32>(rgb[1]) << 8) | rgb[2];
}

// Widens the triples at the start of the line into its pixels, from the
// last backwards, so that no unread triple is overwritten.
void widenInPlace(JSAMPLE *line, JDIMENSION width) {
  uint32 *pixels = reinterpret_cast<uint32 *>(line);
  for (JDIMENSION i = width; i-- > 0;) {
    const uint32 pixel = pixelOf(line + 3 * i);
    std::memcpy(&pixels[i], &pixel, sizeof pixel);
  }
}

// Puts the library's line into the array's pieces, one piece at a time.
void copyIntoPieces(const Row &row) {
  const int32 size = row.grey ? 1 : 4;
  const int32 perPiece = ARRAY_PIECE_BYTES / size;
  const int32 width = static_cast<int32>(row.width);
  for (int32 at = 0; at < width; at += perPiece) {
    const int32 count = width - at < perPiece ? width - at : perPiece;
    auto *piece = static_cast<uint8 *>(ArrayElementAddress(row.array, at));
    if (row.grey) {
      std::memcpy(piece, row.line + at, static_cast<size_t>(count));
      continue;
    }
    for (int32 i = 0; i < count; ++i) {
      const uint32 pixel = pixelOf(row.line + 3 * (at + i));
      std::memcpy(piece + 4 * i, &pixel, sizeof pixel);
    }
  }
}

// Reads one line and sends it; false when the decoder wants no more.
bool sendLine(j_decompress_ptr cinfo, HObject *decoder, const Row &row) {
  JSAMPROW line = row.line;
  jpeg_read_scanlines(cinfo, &line, 1);
  if (row.pieced) {
    copyIntoPieces(row);
  } else if (!row.grey) {
    widenInPlace(row.line, row.width);
  }
  ExecEnv *ee = sourceOf(cinfo)->ee;
  const int32 more = execute_java_dynamic_method(ee, decoder, "sendPixels", row.grey ? "([BI)Z" : "([II)Z",
                                                 row.array, static_cast<int32>(cinfo->output_scanline - 1));
  return more != 0 && !exceptionOccurred(ee);
}

// Steps from the header on; a library error leaves by the jump.
void decode(j_decompress_ptr cinfo, HObject *decoder) {
  ExecEnv *ee = sourceOf(cinfo)->ee;
  jpeg_read_header(cinfo, TRUE);
  const bool multiScan = jpeg_has_multiple_scans(cinfo) != 0;
  cinfo->buffered_image = multiScan ? TRUE : FALSE;
  Row row = {nullptr, cinfo->out_color_space == JCS_GRAYSCALE, cinfo->image_width, nullptr, false};
  const int32 wanted = execute_java_dynamic_method(ee, decoder, "sendHeaderInfo", "(IIZZ)Z",
                                                   static_cast<int32>(cinfo->image_width),
                                                   static_cast<int32>(cinfo->image_height), row.grey ? 1 : 0,
                                                   multiScan ? 1 : 0);
  if (exceptionOccurred(ee) || wanted == 0) return;
  if (!makeRow(cinfo, &row)) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return;
  }
  if (!row.grey) cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  bool lastPass = !multiScan;
  if (multiScan) cinfo->dct_method = JDCT_IFAST;
  do {
    if (multiScan) {
      if (consumeArrived(cinfo) == JPEG_REACHED_EOI) {
        lastPass = true;
        cinfo->dct_method = JDCT_ISLOW;
      }
      jpeg_start_output(cinfo, cinfo->input_scan_number);
    }
    while (cinfo->output_scanline < cinfo->output_height) {
      if (!lastPass && consumeArrived(cinfo) == JPEG_REACHED_EOI) break;
      if (!sendLine(cinfo, decoder, row)) {
        lastPass = true;
        break;
      }
    }
    if (multiScan) jpeg_finish_output(cinfo);
  } while (!lastPass);
  jpeg_finish_decompress(cinfo);
}

}  // namespace

void basis_awt_image_JPEGImageDecoder_readImage(HObject *decoder, HObject *stream, HArray *buffer) {
  ExecEnv *ee = EE();
  if (buffer == nullptr || stream == nullptr) {
    SignalError(nullptr, "java/lang/NullPointerException", nullptr);
    return;
  }
  const int32 length = ArrayLength(buffer);
  if (length < 2) {
    SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", "a JPEG buffer holds 2 bytes or more");
    return;
  }
  jpeg_decompress_struct cinfo;
  cinfo.mem = nullptr;
  DecoderErrors errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = jumpBack;
  errors.pub.output_message = sayNothing;
  if (setjmp(errors.jump)) {
    if (!exceptionOccurred(ee)) {
      char message[JMSG_LENGTH_MAX];
      (*errors.pub.format_message)(reinterpret_cast<j_common_ptr>(&cinfo), message);
      SignalError(nullptr, kFormatException, message);
    }
    jpeg_destroy_decompress(&cinfo);
    return;
  }
  jpeg_create_decompress(&cinfo);
  StreamSource source;
  source.pub.init_source = initSource;
  source.pub.fill_input_buffer = fillInputBuffer;
  source.pub.skip_input_data = skipInputData;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = termSource;
  source.pub.next_input_byte = nullptr;
  source.pub.bytes_in_buffer = 0;
  source.bufferArray = buffer;
  source.inputStream = stream;
  source.suspendable = 0;
  source.skipPending = 0;
  source.bufferBytes = static_cast<JOCTET *>(ArrayElementAddress(buffer, 0));
  source.bufferLength = length < ARRAY_PIECE_BYTES ? length : ARRAY_PIECE_BYTES;
  source.ee = ee;
  cinfo.src = &source.pub;
  decode(&cinfo, decoder);
  jpeg_destroy_decompress(&cinfo);
}
