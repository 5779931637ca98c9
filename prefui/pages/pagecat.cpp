// pagecat.cpp: the categories' class factory, and the category object
// with its outer and inner parts and the pages it hands out.
#include "pagesrv.h"
#include "prefpage.h"

#include <new>

// Turns a class id into a category object, and a category into an array of property pages.
// CreateInstance has CPrefCategory::Make build the object, and the query for the asked interface
// supplies the caller's reference. A factory and a category each hold the task's server object and
// release it last, after freeing their own block. Under aggregation the inner part sends its
// IUnknown calls to the aggregating object, while the outer part keeps the category's own count.
// The factory's constructor adds its own server reference, so its caller's stays with the caller.
CCategoryFactory::CCategoryFactory(const CLSID &id, CComDll *server)
    : server_(server), references_(0), id_(id) {
  server_->AddRef();
}

HRESULT CCategoryFactory::QueryInterface(const IID &iid, void **out) {
  if (out == nullptr) return E_POINTER;
  if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IClassFactory)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IClassFactory *>(this);
  AddRef();
  return S_OK;
}

ULONG CCategoryFactory::AddRef() { return ++references_; }

ULONG CCategoryFactory::Release() {
  ULONG left = --references_;
  if (left == 0) {
    // The pointer is copied out because the member is gone once the block is freed.
    CComDll *server = server_;
    this->~CCategoryFactory();
    DlgFree(this);
    server->Release();
  }
  return left;
}

HRESULT CCategoryFactory::CreateInstance(IUnknown *outer, const IID &iid, void **out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr && !IsEqualGUID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  CPrefCategory *category = CPrefCategory::Make(PageSrvCategoryOf(id_), outer);
  if (category == nullptr) return E_OUTOFMEMORY;
  IUnknown *own = category->NonDelegating();
  // Make returns a count of 0. This makes it 1, a successful query 2, and the Release leaves the
  // caller's 1; after a failed query the Release reaches 0 and frees the category.
  own->AddRef();
  HRESULT result = own->QueryInterface(iid, out);
  own->Release();
  return result;
}

HRESULT CCategoryFactory::LockServer(BOOL lock) {
  CComDll *server = PageSrvServerObject();
  if (server == nullptr) return E_OUTOFMEMORY;
  // The lock makes COM hold the server object, so the reference taken above can go at once.
  HRESULT result = CoLockObjectExternal(server, lock, TRUE);
  server->Release();
  return result;
}

CPrefCategory *CPrefCategory::Make(const PrefCategoryKind *kind, IUnknown *outer) {
  CComDll *server = PageSrvServerObject();
  if (server == nullptr) return nullptr;
  void *block = DlgAlloc(sizeof(CPrefCategory));
  if (block == nullptr) {
    server->Release();
    return nullptr;
  }
  auto *category = new (block) CPrefCategory;
  category->outer_.self = category;
  category->inner_.self = category;
  // The aggregating object is not counted here: it owns the category, and a reference back would
  // keep both alive for good.
  category->inner_.controlling = outer != nullptr ? outer : &category->outer_;
  category->references_ = 0;
  category->kind_ = kind;
  category->server_ = server;
  return category;
}

HRESULT CPrefCategory::Outer::QueryInterface(const IID &iid, void **out) {
  if (out == nullptr) return E_POINTER;
  IUnknown *part = nullptr;
  if (IsEqualGUID(iid, IID_IUnknown))
    part = this;
  else if (IsEqualGUID(iid, IID_IPreferenceCategory))
    part = &self->inner_;
  *out = part;
  if (part == nullptr) return E_NOINTERFACE;
  part->AddRef();
  return S_OK;
}

ULONG CPrefCategory::Outer::AddRef() { return ++self->references_; }

ULONG CPrefCategory::Outer::Release() {
  ULONG left = --self->references_;
  if (left == 0) {
    // This part lies inside the block about to be freed, so the server is read out first and no
    // member is touched afterwards.
    CComDll *server = self->server_;
    DlgFree(self);
    server->Release();
  }
  return left;
}

HRESULT CPrefCategory::Inner::QueryInterface(const IID &iid, void **out) {
  return controlling->QueryInterface(iid, out);
}
ULONG CPrefCategory::Inner::AddRef() { return controlling->AddRef(); }
ULONG CPrefCategory::Inner::Release() { return controlling->Release(); }

HRESULT CPrefCategory::Inner::GetPages(CAPAGES *pages) {
  if (pages == nullptr) return E_POINTER;
  const PrefCategoryKind &kind = *self->kind_;
  // The result is emptied first, so a failure below leaves the caller no pages to free.
  pages->cElems = 0;
  pages->pElems = nullptr;
  auto **made = static_cast<IPropertyPage **>(DlgAlloc(kind.count * sizeof(IPropertyPage *)));
  if (made == nullptr) return E_OUTOFMEMORY;
  for (ULONG i = 0; i < kind.count; i++) {
    CPrefPage *page = kind.pages[i]();
    // This reference is the one the caller receives with the array.
    if (page != nullptr) page->AddRef();
    if (page == nullptr || !page->HoldsServer()) {
      // Nothing half made reaches the caller, and no page lives without
      // keeping its server: the pages go with the array.
      if (page != nullptr) page->Release();
      for (ULONG j = 0; j < i; j++) made[j]->Release();
      DlgFree(made);
      return E_OUTOFMEMORY;
    }
    made[i] = page;
  }
  pages->cElems = kind.count;
  pages->pElems = made;
  return S_OK;
}
