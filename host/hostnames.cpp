// hostnames.cpp: host names a user gives, handed to the DOS side whole
// (see hostnames.h).
#include "hostnames.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "win16/dosfile.h"

namespace {

// A host folder mounted in C:'s root with whole names.
struct MountedFolder {
  std::string host;  // real path
  HostNameUse use;
  std::string name;  // its DOS name in the root
};
std::vector<MountedFolder> g_mounted;

// The DOS name of the root's folder standing for `folder`, mounted on
// first need; empty when it cannot be mounted.
std::string mountFor(const std::string &folder, HostNameUse use, const char *prefix) {
  int sameKind = 0;
  for (const MountedFolder &m : g_mounted) {
    if (m.host == folder && m.use == use) return m.name;
    if (m.name.rfind(prefix, 0) == 0) ++sameKind;
  }
  const std::string name = prefix + std::to_string(sameKind + 1);
  UINT flags = W16DOS_MOUNT_WHOLE_NAMES | (use != HostNameUse::Write ? W16DOS_MOUNT_READONLY : 0);
  if (!w16dos_Mount(name.c_str(), folder.c_str(), flags)) return "";
  g_mounted.push_back({folder, use, name});
  return name;
}

// The DOS path of a real host path: a folder as its own mount, a file (or
// a file to be made) below its folder's.
bool dosPathOfReal(const std::string &real, bool isFolder, HostNameUse use, const char *prefix,
                   std::string *dosPath) {
  std::string folder = real, leaf;
  if (!isFolder) {
    const size_t slash = real.rfind('/');
    leaf = "\\" + real.substr(slash + 1);
    folder = slash == 0 ? "/" : real.substr(0, slash);
  }
  const std::string mount = mountFor(folder, use, prefix);
  if (mount.empty()) return false;
  *dosPath = "C:\\" + mount + leaf;
  return true;
}

// The folder part of a host name ("." for a bare name) and its last name.
void splitName(const std::string &name, std::string *folder, std::string *leaf) {
  const size_t slash = name.rfind('/');
  *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  *leaf = slash == std::string::npos ? name : name.substr(slash + 1);
}

// The names of a path, '/' or '\' between them, "." left out; false for a
// path that climbs with "..".
bool namesOf(const std::string &path, std::vector<std::string> *names) {
  std::string name;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') {
      name += path[i];
      continue;
    }
    if (name == "..") return false;
    if (!name.empty() && name != ".") names->push_back(name);
    name.clear();
  }
  return true;
}

// Whether DOS reads a relative name of the working folder as the host
// does: no name of it is cut to 8.3 (DOS matches the letters' case as it
// may; the host's file is then the one DOS finds).
bool dosReadsWhole(const std::string &name) {
  std::string path = name;
  if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
  std::vector<std::string> given, read;
  char full[PATH_MAX];
  if (path.empty() || path[0] == '/' || !namesOf(path, &given) || given.empty() ||
      dos_fullpath(full, name.c_str(), sizeof full) == nullptr)
    return false;
  return namesOf(full + 2, &read) && read == given;
}

}  // namespace

bool corvane_DosPathOf(const std::string &name, HostNameUse use, const char *prefix, std::string *dosPath,
                       std::string *refusal) {
  char real[PATH_MAX];
  struct stat st;
  if (use != HostNameUse::ClassPath && dosReadsWhole(name)) {
    *dosPath = name;
    return true;
  }
  const bool hostName = name.find('\\') == std::string::npos;
  if (hostName && realpath(name.c_str(), real) != nullptr && stat(real, &st) == 0) {
    if (dosPathOfReal(real, S_ISDIR(st.st_mode), use, prefix, dosPath)) return true;
    *refusal = "its folder cannot be mapped for DOS";
    return false;
  }
  if (use == HostNameUse::Write && hostName) {
    std::string folder, leaf;
    splitName(name, &folder, &leaf);
    if (leaf.empty() || leaf == "." || leaf == "..") {
      *refusal = "it names no file";
      return false;
    }
    if (realpath(folder.c_str(), real) == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
      *refusal = "its folder " + folder + " does not exist";
      return false;
    }
    std::string file = real;
    if (file != "/") file += "/";
    if (dosPathOfReal(file + leaf, false, use, prefix, dosPath)) return true;
    *refusal = "its folder cannot be mapped for DOS";
    return false;
  }
  // A DOS path of the working folder, no name of it cut: the host file or
  // folder it names, used whole below it.
  char found[PATH_MAX];
  BOOL cut = FALSE;
  if (w16dos_HostPathOf(name.c_str(), found, sizeof found, &cut)) {
    if (!cut && stat(found, &st) == 0) {
      if (dosPathOfReal(found, S_ISDIR(st.st_mode), use, prefix, dosPath)) return true;
      *refusal = "its folder cannot be mapped for DOS";
      return false;
    }
    char shortName[PATH_MAX];
    *refusal = std::string("no such file or folder (cut to 8.3 it would be ") +
               (dos_fullpath(shortName, name.c_str(), sizeof shortName) != nullptr ? shortName : "another") +
               ", which is another file)";
    return false;
  }
  *dosPath = name;  // names nothing for the host or DOS: left as written
  return true;
}
