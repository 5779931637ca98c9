/*
 * Writes one fuzz input to FUZZ.ZIP in steps of at most 32,768 bytes, then drives the zip reader
 * over it. Results of the reads are ignored; the return value tells just whether the archive was
 * written and opened.
 */
#include "zipfuzz.h"

#include <vector>

#include "sys/jvzip.h"
#include "win16/dosfile.h"

namespace {

constexpr uint32_t kLargestRead = 4u << 20;
constexpr size_t kWriteStep = 32768;

bool writeArchive(const uint8_t *data, size_t size) {
  INT16 fd = dos_open("FUZZ.ZIP", DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY,
                      DOS_S_IREAD | DOS_S_IWRITE);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < size; done += kWriteStep) {
    size_t step = size - done < kWriteStep ? size - done : kWriteStep;
    ok = dos_write(fd, data + done, static_cast<UINT>(step)) == static_cast<LONG>(step);
  }
  dos_close(fd);
  return ok;
}

}  // namespace

int zip_FuzzOne(const uint8_t *data, size_t size) {
  if (!writeArchive(data, size)) return 0;
  zip_t *zip = zip_open("FUZZ.ZIP");
  if (zip == nullptr) return 0;
  std::vector<uint8_t> buffer;
  for (uint32_t i = 0; i < zip->nel; ++i) {
    const char *name = zip->entries[i].name;
    zip_stat_t status;
    if (zip_stat(zip, name, &status) != 1) continue;
    // As unsigned, a negative size such as -1 becomes 4,294,967,295 and is skipped by the limit
    // below.
    uint32_t length = static_cast<uint32_t>(status.st_size);
    if (length > kLargestRead) continue;
    // The extra byte gives an empty member a real buffer, since data() of an empty vector may be
    // null.
    buffer.assign(length + 1, 0);
    zip_get(zip, name, buffer.data(), static_cast<int32>(length));
  }
  char names[256];
  zip_list_files(zip, ".class", names, sizeof names);
  zip_get_no_of_elements(zip, "");
  zip_close(zip);
  return 1;
}
