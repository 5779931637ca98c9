// jvtest_standins.cpp: the modules a test program running Java code on
// the real modules may lack (the link tests have their own).
#include "beanvm16/jvhooks.h"

// The routines of modules these programs do not hold: no class loaders.
extern "C" ClassHandle *ClassLoaderFindClass(ExecEnv *, HObject *, const char *, bool16) { return nullptr; }
