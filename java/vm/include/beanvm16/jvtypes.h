/*
 * jvtypes.h: the records every part of the Java VM shares.
 *
 * An object reference is the address of an 8-byte handle {body, methods}
 * at the start of a collected block; the body lies directly behind it.  A
 * class is the handle of a java/lang/Class object whose body is its
 * ClassBlock.  Field and method blocks live in the class's own memory (an
 * arena per class), together with its constant pool, whose entry 0 points
 * at the tag bytes.  The layouts are shared with natives and later parts of
 * the VM, which read them by position, so fields keep their order and
 * widths.
 */
#ifndef BEANVM16_JVTYPES_H
#define BEANVM16_JVTYPES_H

#include "basert16/prarena.h"
#include "basert16/prmon.h"
#include "basert16/prtypes.h"

typedef uint16 unicode; /* a Java char */
typedef int16 bool16;   /* the VM's 16-bit boolean results */
typedef PRMonitor sys_mon_t; /* a monitor of the system layer */

/* The per-thread execution environment and a Java frame (defined with the
 * Java stacks). */
typedef struct execenv ExecEnv;
typedef struct javaframe JavaFrame;

/* Object handle: body pointer and methods word (see jvalloc.h). */
typedef struct JHandle {
  void *body;
  uint32 methods;
} JHandle;
typedef JHandle HObject;
typedef JHandle ClassHandle; /* body: ClassBlock */
typedef JHandle HArray;      /* body: elements or a piece directory */

typedef struct ClassBlock ClassBlock;
typedef struct MethodBlock MethodBlock;
typedef struct FieldBlock FieldBlock;
typedef struct ClassPool ClassPool;

/* One constant-pool entry: a 32-bit value, a pointer or two packed indexes. */
typedef union cp_item {
  int32 i;
  uint32 u;
  float f;
  void *p;
  char *utf8;
  uint8 *tags; /* entry 0 */
  ClassHandle *clazz;
} cp_item;

/* Constant-pool tags; bit 0x80 marks an entry that holds its final value. */
enum {
  CONSTANT_Utf8 = 1,
  CONSTANT_Integer = 3,
  CONSTANT_Float = 4,
  CONSTANT_Long = 5,
  CONSTANT_Double = 6,
  CONSTANT_Class = 7,
  CONSTANT_String = 8,
  CONSTANT_Fieldref = 9,
  CONSTANT_Methodref = 10,
  CONSTANT_InterfaceMethodref = 11,
  CONSTANT_NameAndType = 12,
  CONSTANT_POOL_ENTRY_RESOLVED = 0x80
};

/* Access flags (class, field and method). */
enum {
  ACC_PUBLIC = 0x0001,
  ACC_PRIVATE = 0x0002,
  ACC_PROTECTED = 0x0004,
  ACC_STATIC = 0x0008,
  ACC_FINAL = 0x0010,
  ACC_SYNCHRONIZED = 0x0020,
  ACC_NATIVE = 0x0100,
  ACC_INTERFACE = 0x0200,
  ACC_ABSTRACT = 0x0400,
  ACC_VALKNOWN = 0x1000, /* a field whose ConstantValue was taken */
  ACC_MACHINE_COMPILED = 0x4000
};

/* State flags of a class block. */
enum {
  CCF_Resolving = 0x0002,
  CCF_Error = 0x0004,
  CCF_Linked = 0x0010,
  CCF_Verified = 0x0040,
  CCF_IsPrimitive = 0x0100,
  CCF_Sticky = 0x0400,
  CCF_HasStatics = 0x0800,
  CCF_WeakLink = 0x1000,
  /* From one of the product's own archives (the class library): the
   * default verify mode trusts it. */
  CCF_FromLibrary = 0x2000
};

/* A field; also the first part of every method block. */
struct FieldBlock {
  ClassHandle *clazz;
  char *signature;
  char *name;
  uint32 ID; /* name-and-type identifier, filled when linking */
  uint16 access;
  union {
    uint32 offset; /* instance field: byte offset in the body; method: table slot */
    int32 value;   /* static field (a long or double: address of its 8 bytes) */
    void *address;
  } u;
};

/* One entry of a method's exception table. */
typedef struct CatchFrame {
  uint32 start_pc, end_pc, handler_pc;
  void *compiled_CatchFrame; /* kept for compiled code; 0 as parsed */
  uint16 catchType;          /* constant-pool index; 0 catches everything */
} CatchFrame;

/* (receiver or class, method, argument words, environment) -> no exception pending */
typedef bool16 (*MethodInvoker)(JHandle *, MethodBlock *, int32, ExecEnv *);

struct MethodBlock {
  FieldBlock fb; /* u.offset: the method-table slot in its low 16 bits */
  uint8 *code;   /* bytecode; for a native method the bound function */
  CatchFrame *exception_table;
  void *line_number_table;    /* never kept: null */
  void *localvar_table;       /* never kept: null */
  uint32 code_length;
  uint32 exception_table_length;
  uint32 line_number_table_length; /* 0 */
  uint32 localvar_table_length;    /* 0 */
  MethodInvoker invoker;
  uint16 args_size; /* argument words, `this` included for instance methods */
  uint16 maxstack;
  uint16 nlocals;
  /* Kept by the compiler interface, the profiler and the native linker. */
  void *CompiledCode;
  void *CompiledCodeInfo;
  uint32 CompiledCodeFlags;
  void *nativeLibrary; /* the PRLibrary a native method was bound from, or null */
  uint32 inlining;     /* the inlining analysis's word (interp/jvinline.h) */
};

struct ClassBlock {
  uint16 major_version;
  uint16 minor_version;
  char *name;
  char *super_name;
  char *source_name;
  ClassHandle *superclass;
  void *reference_word; /* scanned by the collector with the references below */
  HObject *loader;
  HObject *classname_string;
  HObject *signers;
  void *principals;
  MethodBlock *finalizer;
  cp_item *constantpool;
  MethodBlock *methods;
  FieldBlock *fields;
  uint16 *implements;
  void *methodtable;
  void *methodtable_mem;
  FieldBlock **all_fields;
  uint8 typecode;
  uint8 typesig;
  uint8 slotsize;
  uint8 elementsize;
  uint16 constantpool_count;
  uint16 methods_count;
  uint16 fields_count;
  uint16 implements_count;
  uint16 methodtable_size;
  uint16 all_fields_count;
  uint16 instance_size;
  uint16 access;
  uint16 flags;
  void *imethodtable;
  ClassPool *classpool;
  uint32 scan_count;
  uint32 digest;
  void *zig;
};

/* The class of a class handle, and of an object through its method table. */
static inline ClassBlock *unhand_class(ClassHandle *c) { return (ClassBlock *)c->body; }

#endif
