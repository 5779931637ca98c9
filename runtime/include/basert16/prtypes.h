/*
 * prtypes.h: the runtime's basic types and export markers.
 *
 * The components were written for a 16-bit machine: `intn` and `uintn` are
 * 16 bits wide, as the C `int` of that machine was, and every value that a
 * caller, a file or a stream sees keeps that width.  Pointers are 32 bits
 * (the i386 target); a 64-bit integer is two 32-bit words, low word first,
 * which is exactly the layout of int64_t on this target.
 */
#ifndef BASERT16_PRTYPES_H
#define BASERT16_PRTYPES_H

#include <stddef.h>
#include <stdint.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef double float64;

/* The native `int` of the original machine: 16 bits. */
typedef int16_t intn;
typedef uint16_t uintn;

/* A word wide enough to hold an address. */
typedef uint32_t prword;

typedef intn PRBool;
#define PR_TRUE ((PRBool)1)
#define PR_FALSE ((PRBool)0)

#ifdef __cplusplus
#define PR_BEGIN_EXTERN_C extern "C" {
#define PR_END_EXTERN_C }
#define PR_EXTERN_C extern "C"
#else
#define PR_BEGIN_EXTERN_C
#define PR_END_EXTERN_C
#define PR_EXTERN_C extern
#endif

/* Marks a function or object as part of a library's export table.  Every
 * library builds with hidden visibility, so only what is marked leaves it. */
#define PR_VISIBLE __attribute__((visibility("default")))
#define PR_PUBLIC_API(type) PR_EXTERN_C PR_VISIBLE type
#define PR_PUBLIC_DATA(type) PR_EXTERN_C PR_VISIBLE type

#endif
