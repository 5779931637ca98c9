// ver.cpp: the in-process module "ver": version blocks read from the
// project's modules and the values found in them.
#include "w16kernel.h"
#include "win16/ver.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The version block of the module a file name names; empty for none.
std::vector<BYTE> versionBlock(const char *file) {
  std::vector<BYTE> block;
  if (file == nullptr) return block;
  w16kernel::withResourcesOf(file, [&](const W16Resource *table) {
    const W16Resource *r = w16kernel::findIn(table, w16kernel::kRtVersion, MAKEINTRESOURCE(1));
    // The four-byte minimum lets GetFileVersionInfo read and rewrite the leading length word
    // without a check of its own.
    if (r != nullptr && r->size >= 4) block.assign(r->data, r->data + r->size);
  });
  return block;
}

WORD wordAt(const BYTE *p) { return static_cast<WORD>(p[0] | p[1] << 8); }
// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
size_t padded(size_t n) { return (n + 3) & ~size_t{3}; }

// One block of a version block, within the bytes its parent gives it.
struct Node {
  const BYTE *start;
  size_t length;  // its length word, checked against the parent's room
  const char *key;
  const BYTE *value;
  size_t valueLength;
  size_t children;  // offset of the first child
};

// A node is a length word, a value-length word, a zero-terminated key, then the value and the
// children, each starting on a four-byte boundary counted from the node's start. With key "ab" the
// terminator is at offset 6, so the value starts at 8; a 5-byte value ends at 13 and children
// start at 16.
bool readNode(const BYTE *p, size_t room, Node *out) {
  if (room < 5) return false;
  size_t length = wordAt(p), valueLength = wordAt(p + 2);
  if (length < 5 || length > room) return false;
  const void *zero = std::memchr(p + 4, 0, length - 4);
  if (zero == nullptr) return false;
  size_t valueAt = padded(static_cast<const BYTE *>(zero) - p + 1);
  // A node without a value may end right after its key, so the padded value offset may then pass
  // its length.
  if (valueAt + valueLength > length && valueLength != 0) return false;
  *out = {p,           length,      reinterpret_cast<const char *>(p + 4),
          p + valueAt, valueLength, padded(valueAt + valueLength)};
  return true;
}

// The child of `parent` with that key, compared without case.
bool findChild(const Node &parent, const std::string &key, Node *out) {
  for (size_t at = parent.children; at < parent.length;) {
    Node child;
    // An unreadable child ends the search, because its length is needed to find the next one.
    if (!readNode(parent.start + at, parent.length - at, &child)) return false;
    if (strcasecmp(child.key, key.c_str()) == 0) {
      *out = child;
      return true;
    }
    // readNode refuses lengths under 5, so the offset always advances. A 21-byte child at 16 puts
    // the next at 40.
    at = padded(at + child.length);
  }
  return false;
}

}  // namespace

DWORD GetFileVersionInfoSize(const char *file, DWORD *handle) {
  if (handle != nullptr) *handle = 0;
  return static_cast<DWORD>(versionBlock(file).size());
}

BOOL GetFileVersionInfo(const char *file, DWORD, DWORD size, void *data) {
  std::vector<BYTE> block = versionBlock(file);
  if (block.empty() || data == nullptr || size < 4) return FALSE;
  size_t n = std::min<size_t>(size, block.size());
  // For a short buffer the root's length word is cut to the bytes copied, since VerQueryValue
  // takes its bounds from that word alone.
  if (n < wordAt(block.data())) {
    block[0] = static_cast<BYTE>(n);
    block[1] = static_cast<BYTE>(n >> 8);
  }
  std::memcpy(data, block.data(), n);
  return TRUE;
}

BOOL VerQueryValue(const void *block, const char *path, void **value, UINT *length) {
  if (value != nullptr) *value = nullptr;
  if (length != nullptr) *length = 0;
  if (block == nullptr || path == nullptr) return FALSE;
  const BYTE *root = static_cast<const BYTE *>(block);
  Node node;
  if (!readNode(root, wordAt(root), &node)) return FALSE;
  std::string rest(path);
  size_t at = 0;
  while (at < rest.size()) {
    // Backslashes are only skipped, so an empty path or a lone backslash yields the root's own
    // value.
    if (rest[at] == '\\') {
      at++;
      continue;
    }
    size_t end = std::min(rest.find('\\', at), rest.size());
    // The node is both parent and result; findChild writes the result only after its last use of
    // the parent.
    if (!findChild(node, rest.substr(at, end - at), &node)) return FALSE;
    at = end;
  }
  // The pointer leads into the caller's block, so it lasts only as long as that buffer.
  if (value != nullptr) *value = const_cast<BYTE *>(node.value);
  if (length != nullptr) *length = static_cast<UINT>(node.valueLength);
  return TRUE;
}

const W16Export w16kernel::verExports[] = {
    {"GetFileVersionInfoSize", reinterpret_cast<FARPROC>(GetFileVersionInfoSize), 6},
    {"GetFileVersionInfo", reinterpret_cast<FARPROC>(GetFileVersionInfo), 7},
    {"VerQueryValue", reinterpret_cast<FARPROC>(VerQueryValue), 11},
    {nullptr, nullptr, 0}};
