// awtobject.cpp: NativeObject and the global object list (awtobject.h).
#include "awtobject.h"

#include <cstdlib>

#include "basert16/prhost.h"

namespace {

// Made empty by static initialisation; at run-time exit the head leaves
// the ring (the objects stay linked to one another) and is empty again.
struct GlobalList {
  ObjectLink head;
  GlobalList() { head.makeEmpty(); }
  ~GlobalList() {
    if (!head.isEmpty()) head.unlink();
    head.makeEmpty();
  }
};

GlobalList g_list;

}  // namespace

void ObjectLink::unlink() {
  next->prev = prev;
  prev->next = next;
  makeEmpty();
}

void ObjectLink::linkBefore(ObjectLink *at) {
  next = at;
  prev = at->prev;
  at->prev->next = this;
  at->prev = this;
}

ObjectLink &GlobalObjectList() { return g_list.head; }

NativeObject::NativeObject() : NativeObject(nullptr) {}

NativeObject::NativeObject(HObject *javaOwner) : owner(javaOwner) { linkBefore(&g_list.head); }

NativeObject::~NativeObject() { unlink(); }

void NativeObject::dispose() { delete this; }

void *NativeObject::operator new(size_t size) noexcept { return rt_malloc(size); }

void NativeObject::operator delete(void *block) noexcept { rt_free(block); }

void DestroyAllNativeObjects() {
  ObjectLink &head = g_list.head;
  while (!head.isEmpty()) {
    ObjectLink *first = head.next;
    first->unlink();
    static_cast<NativeObject *>(first)->dispose();
  }
}
