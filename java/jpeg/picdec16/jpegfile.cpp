// jpegfile.cpp: the module's export list and the JPEG file destination
// (picdec16/jpegfile.h).
#include "picdec16/jpegfile.h"

#include <cstdio>

#include <jerror.h>

#include "win16/dosfile.h"
#include "win16/module.h"

namespace {

// A libjpeg destination that collects compressed bytes in a fixed buffer and writes them to a file
// it opened itself, plus the module's export table. jpeg_file_dest installs the callbacks and
// opens the file; the library then calls initDestination at the start, emptyOutputBuffer at each
// full buffer and termDestination at the end, which closes the file. The callbacks share one
// FileDestination, reached through the record's dest pointer. A failed write leaves through the
// record's error_exit with the file still open, for jpeg_close_file to close.
constexpr size_t kBufferBytes = 4096;

// The destination of one compression record: the library's manager first
// (the record's dest points here), then the file it writes and the buffer
// between writes.
struct FileDestination {
  jpeg_destination_mgr pub;
  FILE *outfile;   // null once closed
  JOCTET *buffer;  // kBufferBytes, from the image pool
};

// Declared ahead because the callbacks call it, while its body compares against initDestination.
FileDestination *destinationOf(j_compress_ptr cinfo);

[[noreturn]] void writeFailed(j_compress_ptr cinfo) {
  cinfo->err->msg_code = JERR_FILE_WRITE;
  (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
  __builtin_unreachable();  // error_exit never returns
}

void initDestination(j_compress_ptr cinfo) {
  FileDestination *d = destinationOf(cinfo);
  // The image pool is released when a compression finishes or is aborted, so each start allocates
  // a new buffer, while the FileDestination itself stays in the permanent pool.
  d->buffer = static_cast<JOCTET *>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferBytes));
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kBufferBytes;
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
  FileDestination *d = destinationOf(cinfo);
  // The library calls this with the buffer full, so all 4096 bytes go out without consulting
  // free_in_buffer, which need not be up to date here.
  if (std::fwrite(d->buffer, 1, kBufferBytes, d->outfile) != kBufferBytes) writeFailed(cinfo);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kBufferBytes;
  // TRUE tells the library there is room again; FALSE would suspend the compression.
  return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
  FileDestination *d = destinationOf(cinfo);
  // With 1096 bytes free, 3000 are held and written; with all 4096 free nothing is held and the
  // write is skipped.
  const size_t held = kBufferBytes - d->pub.free_in_buffer;
  if (held > 0 && std::fwrite(d->buffer, 1, held, d->outfile) != held) writeFailed(cinfo);
  // fwrite may leave bytes in the stream's own buffer, so a full disk may show only after the
  // flush. The check must come before fclose, after which the stream can't be queried.
  std::fflush(d->outfile);
  if (std::ferror(d->outfile)) writeFailed(cinfo);
  std::fclose(d->outfile);
  // Null marks the file as closed, so a later jpeg_close_file does not close it twice.
  d->outfile = nullptr;
}

// The record's destination when it is this one, else null.
FileDestination *destinationOf(j_compress_ptr cinfo) {
  jpeg_destination_mgr *dest = cinfo->dest;
  // The init_destination pointer serves as the type tag: the cast below holds only for a block
  // that jpeg_file_dest set up.
  if (dest == nullptr || dest->init_destination != initDestination) return nullptr;
  return reinterpret_cast<FileDestination *>(dest);
}

}  // namespace

FILE *jpeg_file_dest(j_compress_ptr cinfo, const char *filename) {
  FileDestination *d = destinationOf(cinfo);
  if (d == nullptr) {
    d = static_cast<FileDestination *>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileDestination)));
    d->buffer = nullptr;
    cinfo->dest = &d->pub;
  }
  // Until init_destination is set, destinationOf does not recognise a new block.
  d->pub.init_destination = initDestination;
  d->pub.empty_output_buffer = emptyOutputBuffer;
  d->pub.term_destination = termDestination;
  // If the open fails, the destination stays installed with a null outfile, and a later call can
  // reuse the block for another file.
  d->outfile = dos_fopen(filename, "wb");
  return d->outfile;
}

void jpeg_close_file(j_compress_ptr cinfo) {
  FileDestination *d = destinationOf(cinfo);
  if (d == nullptr || d->outfile == nullptr) return;
  std::fclose(d->outfile);
  d->outfile = nullptr;
}

// The library's interface by name, and the two of the file destination by
// their ordinals too.
#define PICDEC16_EXPORT(name) {#name, reinterpret_cast<FARPROC>(name), 0}
// Entries made by the macro carry 0 in place of an ordinal. jpeg_create_compress and
// jpeg_create_decompress are macros in jpeglib.h, so the functions beneath them are listed
// instead.
W16_EXPORT_TABLE = {
    PICDEC16_EXPORT(jpeg_std_error),
    PICDEC16_EXPORT(jpeg_CreateCompress),
    PICDEC16_EXPORT(jpeg_CreateDecompress),
    PICDEC16_EXPORT(jpeg_destroy_compress),
    PICDEC16_EXPORT(jpeg_destroy_decompress),
    PICDEC16_EXPORT(jpeg_stdio_dest),
    PICDEC16_EXPORT(jpeg_stdio_src),
    PICDEC16_EXPORT(jpeg_set_defaults),
    PICDEC16_EXPORT(jpeg_set_colorspace),
    PICDEC16_EXPORT(jpeg_default_colorspace),
    PICDEC16_EXPORT(jpeg_set_quality),
    PICDEC16_EXPORT(jpeg_set_linear_quality),
    PICDEC16_EXPORT(jpeg_add_quant_table),
    PICDEC16_EXPORT(jpeg_quality_scaling),
    PICDEC16_EXPORT(jpeg_simple_progression),
    PICDEC16_EXPORT(jpeg_suppress_tables),
    PICDEC16_EXPORT(jpeg_alloc_quant_table),
    PICDEC16_EXPORT(jpeg_alloc_huff_table),
    PICDEC16_EXPORT(jpeg_start_compress),
    PICDEC16_EXPORT(jpeg_write_scanlines),
    PICDEC16_EXPORT(jpeg_finish_compress),
    PICDEC16_EXPORT(jpeg_write_raw_data),
    PICDEC16_EXPORT(jpeg_write_marker),
    PICDEC16_EXPORT(jpeg_write_tables),
    PICDEC16_EXPORT(jpeg_read_header),
    PICDEC16_EXPORT(jpeg_start_decompress),
    PICDEC16_EXPORT(jpeg_read_scanlines),
    PICDEC16_EXPORT(jpeg_finish_decompress),
    PICDEC16_EXPORT(jpeg_read_raw_data),
    PICDEC16_EXPORT(jpeg_has_multiple_scans),
    PICDEC16_EXPORT(jpeg_start_output),
    PICDEC16_EXPORT(jpeg_finish_output),
    PICDEC16_EXPORT(jpeg_input_complete),
    PICDEC16_EXPORT(jpeg_new_colormap),
    PICDEC16_EXPORT(jpeg_consume_input),
    PICDEC16_EXPORT(jpeg_calc_output_dimensions),
    PICDEC16_EXPORT(jpeg_save_markers),
    PICDEC16_EXPORT(jpeg_set_marker_processor),
    PICDEC16_EXPORT(jpeg_read_coefficients),
    PICDEC16_EXPORT(jpeg_write_coefficients),
    PICDEC16_EXPORT(jpeg_copy_critical_parameters),
    PICDEC16_EXPORT(jpeg_abort_compress),
    PICDEC16_EXPORT(jpeg_abort_decompress),
    PICDEC16_EXPORT(jpeg_abort),
    PICDEC16_EXPORT(jpeg_destroy),
    PICDEC16_EXPORT(jpeg_resync_to_restart),
    {"jpeg_file_dest", reinterpret_cast<FARPROC>(jpeg_file_dest), PICDEC16_ORDINAL_FILE_DEST},
    {"jpeg_close_file", reinterpret_cast<FARPROC>(jpeg_close_file), PICDEC16_ORDINAL_CLOSE_FILE},
    {},
};
