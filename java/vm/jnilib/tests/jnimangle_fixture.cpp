// JNIMANGLE: natives of jl/Mangle under the names the VM tries, in the
// order it tries them (the short name decorated "_NAME@BYTES", the plain
// short name, the long name decorated, the plain long name).  Each form
// answers its own number, so a test sees which one was bound.  The plain
// names are exports; the decorated ones, which ELF symbols cannot carry,
// are rows of the library's NODL_TABLE.

#include "basert16/prlink.h"
#include "beanvm16/jni.h"
#include "jnilib_fixture.h"

namespace jl {
namespace {

template <jint N> jint answer(JNIEnv *, jobject) { return N; }

template <jint N> FARPROC exported() { return reinterpret_cast<FARPROC>(answer<N>); }
template <jint N> void *row() { return reinterpret_cast<void *>(answer<N>); }

// The decorated names.
const PRStaticSymbol kDecorated[] = {
    {"_Java_jl_Mangle_decorated@8", row<11>()},
    {"_Java_jl_Mangle_shortFirst__I@12", row<22>()},
    {"_Java_jl_Mangle_longOnly__I@12", row<31>()},
    {"_Java_jl_Mangle_over__Ljava_lang_String_2@12", row<51>()},
    {"_Java_jl_Mangle_instance@12", row<91>()},
    {nullptr, nullptr},
};

const PRStaticSymbol *staticTable() { return kDecorated; }

}  // namespace

const W16Export kJniMangleExports[] = {
    {"NODL_TABLE", reinterpret_cast<FARPROC>(staticTable)},
    {"Java_jl_Mangle_plain", exported<1>()},
    {"Java_jl_Mangle_decorated", exported<12>()},
    {"Java_jl_Mangle_shortFirst", exported<21>()},
    {"Java_jl_Mangle_longOnly__I", exported<32>()},
    {"Java_jl_Mangle_over__I", exported<41>()},
    {"Java_jl_Mangle_over___3_3IJ", exported<61>()},
    {"Java_jl_Mangle_under_1score", exported<71>()},
    {"Java_jl_Mangle_caf_000e9", exported<81>()},
    {nullptr, nullptr},
};

}  // namespace jl
