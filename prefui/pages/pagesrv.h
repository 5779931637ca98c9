/*
 * pagesrv.h: what the preference page servers (WEBOPTS, MAILOPTS) share:
 * the per-task server object behind the four server exports and the
 * registration, the class factory of the categories, the aggregatable
 * category object that hands out its pages, and the tables by which each
 * server names its categories and their pages.
 *
 * These sources are compiled into each server, so every server has its
 * own list of server objects, its own instance and its own cached page
 * size.  A task has at most one server object, found through the list by
 * its process number; the object lives while a factory, a category or a
 * page of that task holds it, and DLLCANUNLOADNOW answers S_OK only while
 * the list is empty.  An object that could not be put in the list is
 * refused, so the list never misses a living object.
 *
 * Every object here lives in a block of the task allocator.
 */
#ifndef PAGESRV_PAGESRV_H
#define PAGESRV_PAGESRV_H

#include "dlgbase/prefcat.h"
#include "dlgbase/prefids.h"
#include "dlgbase/proppage.h"
#include "win16/compobj.h"

#include <cstddef>

class CPrefPage;

/* A page of a category, made in a block of the task allocator; null when
 * there is no room. */
using PrefPageMaker = CPrefPage *(*)();

/* One category of a server: its class id and its pages in order. */
struct PrefCategoryKind {
  const CLSID *id;
  const PrefPageMaker *pages;
  ULONG count;
};

template <size_t N>
constexpr PrefCategoryKind PrefCategoryOf(const CLSID &id, const PrefPageMaker (&pages)[N]) {
  return {&id, pages, N};
}

/* Each server defines its categories, in the order of its class-id list. */
extern const PrefCategoryKind kServerCategories[];
extern const size_t kServerCategoryCount;

struct PageSrvNode;

/* The server object of a task.  Its table's order is the interface:
 * IUnknown's three, the deleting destructor, then the server's members. */
class CComDll : public IUnknown {
 public:
  /* Answers IID_IUnknown only. */
  HRESULT QueryInterface(const IID &iid, void **out) override;
  ULONG AddRef() override;
  /* At 0 the deleting destructor runs. */
  ULONG Release() override;
  /* Takes the object out of the list and frees its node; flag 1 frees
   * the object. */
  virtual void DeleteThis(UINT flags);
  virtual HRESULT GetClassObject(const CLSID &id, const IID &iid, void **out) = 0;
  /* Writes (removes) "CLSID\{id}\InprocServer" naming this module for
   * each class id: S_OK, or the first failure. */
  virtual HRESULT RegisterServer();
  virtual HRESULT UnregisterServer();
  /* The server's class ids: a null-terminated array of the task
   * allocator, for the caller to free; null when there is no room. */
  virtual const CLSID **GetClassIDs() = 0;

  static void *operator new(size_t size) noexcept { return DlgAlloc(size); }
  static void operator delete(void *block) { DlgFree(block); }

  ULONG References() const { return references_; }

 protected:
  /* Linked at the head of the list, the first reference the caller's;
   * Linked() is false when no node could be had. */
  CComDll();
  bool Linked() const { return node_ != nullptr; }

 private:
  friend CComDll *PageSrvServerObject();
  PageSrvNode *node_;  // this object's entry in the list, null when none could be had
  ULONG references_;
};

/* The server object with the server's own categories. */
class CPageServerDll : public CComDll {
 public:
  HRESULT GetClassObject(const CLSID &id, const IID &iid, void **out) override;
  const CLSID **GetClassIDs() override;
};

/* The task's server object with a reference for the caller: the one in
 * the list, else a new one; null when none can be had. */
CComDll *PageSrvServerObject();
/* The server's module instance, kept by its start routine. */
HINSTANCE PageSrvInstance();
/* The category of the class id among the server's, or null. */
const PrefCategoryKind *PageSrvCategoryOf(const CLSID &id);

/* Makes the categories of one class id; holds the task's server object. */
class CCategoryFactory : public IClassFactory {
 public:
  CCategoryFactory(const CLSID &id, CComDll *server);

  HRESULT QueryInterface(const IID &iid, void **out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  /* Aggregation only through IID_IUnknown (else CLASS_E_NOAGGREGATION). */
  HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **out) override;
  HRESULT LockServer(BOOL lock) override;

  static void *operator new(size_t size) noexcept { return DlgAlloc(size); }
  static void operator delete(void *block) { DlgFree(block); }

 private:
  CComDll *server_;  // the reference that keeps the server loaded while the factory lives
  ULONG references_;
  CLSID id_;  // the class it makes, one of the server's
};

/* A category: an outer part, the non-delegating IUnknown that owns the
 * count, and an inner part, IPreferenceCategory, whose IUnknown members
 * go to the controlling unknown (the aggregating object, or the outer
 * part when there is none). */
class CPrefCategory {
 public:
  /* A new category with no reference yet, holding the task's server
   * object; null when there is no room for either. */
  static CPrefCategory *Make(const PrefCategoryKind *kind, IUnknown *outer);

  IUnknown *NonDelegating() { return &outer_; }

 private:
  struct Outer : IUnknown {
    HRESULT QueryInterface(const IID &iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    CPrefCategory *self;
  };
  struct Inner : IPreferenceCategory {
    HRESULT QueryInterface(const IID &iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetPages(CAPAGES *pages) override;
    CPrefCategory *self;
    IUnknown *controlling;
  };

  Outer outer_;
  Inner inner_;
  ULONG references_;
  const PrefCategoryKind *kind_;
  CComDll *server_;  // keeps the server loaded while the category lives
};

#endif
