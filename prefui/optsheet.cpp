// optsheet.cpp: OPTSHEET's start and end, and its export list.  Starting
// the library starts its local heap and registers the category tree's
// window class for the library's instance; its end removes the class.
#include "optsheet/cvtree.h"
#include "win16/localheap.h"
#include "win16/module.h"

namespace {

HINSTANCE g_instance = 0;

INT16 libMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, char *) {
  if (heapSize != 0) LocalInit(dataSegment, 0, heapSize);
  g_instance = instance;
  return CVTreeRegister(instance) != 0 ? 1 : 0;
}

INT16 wep(INT16) {
  CVTreeUnregister(g_instance);
  return 1;
}

FARPROC proc(auto f) { return reinterpret_cast<FARPROC>(f); }

}  // namespace

W16_EXPORT_TABLE = {
    {"LibMain", proc(libMain), 0},
    {"WEP", proc(wep), 0},
    {nullptr, nullptr, 0},
};
