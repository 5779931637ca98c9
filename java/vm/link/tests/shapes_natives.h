/*
 * shapes_natives.h: the implementations of the natives in the tests'
 * static table (shapes.tbl); each records what it received.
 */
#ifndef SHAPES_NATIVES_H
#define SHAPES_NATIVES_H

#include "beanvm16/jvtypes.h"

extern "C" {
/* C linkage leaves the parameter types out of the symbol, so a definition that differs from its
   prototype here can still link. Change the two together. */
void nt_Shapes_quiet(void *);
void nt_Shapes_touch(HObject *self);
int32 nt_Shapes_truth(HObject *self, int32 value);
int64 nt_Shapes_bits(void *, double value);
void nt_Shapes_pause(HObject *self, int64 millis);
float nt_Shapes_half(void *, int32 value);
double nt_Shapes_remainder(void *, double a, double b);
void nt_Shapes_copy(void *, HObject *from, int32 at, HObject *to, int32 toAt, int32 count);
/* With the receiver this makes ten arguments, more than the common 64-bit calling conventions pass
   in integer registers, so the last ones travel on the stack. */
int32 nt_Shapes_parse(HObject *self, int32 a, int32 b, int32 c, int32 d, int32 e, int32 f, int32 g, int32 h,
                      int32 i);
HObject *nt_Shapes_name(void *, HObject *o);
int32 nt_Shapes_fails(HObject *self);
int32 nt_Shapes_held(void *);
void lk_Lines_printed(void *, HArray *line);
void lk_Lines_called(void *, HObject *method);
ClassHandle *lk_TestLoader_findLoaded(HObject *loader, HObject *name);
HArray *lk_TestLoader_bytesOf(void *, HObject *name);
int32 ci_Calls_nested(void *, int32 value);
int32 ci_Calls_down(void *, int32 n);
}

#endif
