/*
 * awtobject.h: the base of every native object of the toolkit, and the
 * global list that lets shut-down free them all.
 *
 * Every NativeObject stands for one Java object (its owner, null where
 * there is none) and lives on one circular doubly linked list from its
 * construction until its destructor unlinks it; an unlinked object's link
 * points at itself.  Objects are allocated from the portable runtime's heap
 * (rt_malloc), so a failed allocation yields null and runs no constructor.
 * Shut-down takes each object off the list before its dispose runs, so a
 * dispose that deletes further objects only shortens the walk.
 */
#ifndef AWTOBJECT_H
#define AWTOBJECT_H

#include <cstddef>

#include "basert16/prtypes.h"
#include "beanvm16/jvtypes.h"

// A link of the global object list; the list's head is a bare link.
struct PR_VISIBLE ObjectLink {
  ObjectLink *next;
  ObjectLink *prev;

  void makeEmpty() { next = prev = this; }
  bool isEmpty() const { return next == this; }
  void unlink();
  void linkBefore(ObjectLink *at);
};

class PR_VISIBLE NativeObject : public ObjectLink {
 public:
  // Both constructors link the object at the tail of the global list.
  NativeObject();
  explicit NativeObject(HObject *owner);
  NativeObject(const NativeObject &) = delete;
  NativeObject &operator=(const NativeObject &) = delete;
  // Unlinks the object (its link left pointing at itself).
  virtual ~NativeObject();
  // The default deletes the object; subclasses that must release more in
  // order replace it.
  virtual void dispose();
  // Answers a request record (its first field this object); who sends
  // which codes is the subclass's business.
  virtual int16 request(void *record) = 0;

  static void *operator new(size_t size) noexcept;
  static void operator delete(void *block) noexcept;

  // The Java object whose native half this is (null where there is none).
  HObject *owner;
};

// The global list's head (empty when the library loads).
PR_VISIBLE ObjectLink &GlobalObjectList();
// Step 2 of shut-down: every object of the list, each unlinked before its
// dispose runs.
void DestroyAllNativeObjects();

#endif
