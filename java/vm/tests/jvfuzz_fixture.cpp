#include "jvfuzz_fixture.h"

#include <string.h>

#include "jvalloc.h"
#include "jvcheck.h"
#include "jvclass.h"
#include "jvhooks_fixture.h"

namespace {

const char *brokenInvariant(ClassBlock *cb, size_t size) {
  if (cb->name == nullptr) return "a parsed class has no name";
  for (uint16 i = 0; i < cb->methods_count; ++i) {
    const MethodBlock &mb = cb->methods[i];
    if (mb.args_size > 255) return "a method takes more than 255 argument words";
    if (mb.code_length > size) return "a method's code is longer than its file";
    if (mb.code != nullptr && mb.nlocals < mb.args_size) return "locals below the arguments";
  }
  return nullptr;
}

// A linked-looking java/lang/Object with no members: the superclass the
// fixture links inputs to (its class lookup has no class path).
ClassHandle *objectClass() {
  static ClassHandle *object = [] {
    ClassHandle *h = AllocClassBlock();
    if (h == nullptr) return h;
    jvt::Keep(h);
    ClassBlock *cb = unhand_class(h);
    cb->name = const_cast<char *>("java/lang/Object");
    cb->access = ACC_PUBLIC;
    cb->flags = CCF_Linked | CCF_Verified;
    return h;
  }();
  return object;
}

// Links the class to its superclass when that is java/lang/Object.
void linkToObject(ClassBlock *c) {
  if (c->super_name != nullptr && strcmp(c->super_name, "java/lang/Object") == 0) c->superclass = objectClass();
}

}  // namespace

const char *jv_fuzz_one(const uint8_t *data, size_t size) {
  jvt::StartVM();
  ClassHandle *cb = AllocClassBlock();
  if (cb == nullptr) return "no class block";
  jvt::Keep(cb);
  ClassBlock *c = unhand_class(cb);
  const char *message = nullptr;
  const char *broken = nullptr;
  if (jvt::ParseInto(cb, data, size, nullptr, nullptr, &message)) {
    broken = brokenInvariant(c, size);
    if (broken == nullptr) {
      linkToObject(c);
      VerifyClass(cb);
    }
  } else if (message == nullptr || message[0] == '\0') {
    broken = "a parse failed without a message";
  }
  FreeClinitCode(c);
  jvt::TakeConsole();
  jvt::ClearError();
  jvt::Drop(cb);
  QueueClassPoolForRelease(c->classpool);
  FreeClassArenas();
  // A stale reference may keep the body alive: it points at nothing now.
  memset(c, 0, sizeof *c);
  return broken;
}
