// jvcompiler.cpp: the compiler hook slots, empty until a compiler starts.
#include "beanvm16/jvcompiler.h"

CompilerHookSlots compilerHooks = {};
