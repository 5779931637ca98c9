// jvquick.cpp: resolving the operand of a slow instruction and rewriting
// it into its quick form (see interp/jvinterp.h).
//
// A rewrite that changes operand bytes runs under "Code rewrite lock",
// re-checks that the opcode is still the one being quickened, and writes
// the operands before the opcode, so that a thread reading a quick opcode
// without the lock always finds that form's operands.  Rewrites of the
// opcode byte alone need no lock.  Every refusal raises and leaves the
// instruction as it was, so the next execution checks again.

#include <cstring>

#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvsys.h"
#include "jvutf.h"

namespace {

constexpr const char kIncompatible[] = "java/lang/IncompatibleClassChangeError";
constexpr const char kIllegalAccess[] = "java/lang/IllegalAccessError";
constexpr int32 kMessageBuffer = 256;
constexpr uint32 kLargestByteSlot = 255;
// A class's ACC_SUPER flag shares its bit with a method's ACC_SYNCHRONIZED.
constexpr uint16 kAccSuper = 0x0020;

uint32 operandIndex(const uint8 *pc) { return (uint32{pc[1]} << 8) | pc[2]; }

ClassHandle *runningClass(ExecEnv *ee) {
  const JavaFrame *f = ee->currentFrame;
  return f != nullptr && f->method != nullptr ? f->method->fb.clazz : nullptr;
}

uint32 methodSlot(const MethodBlock *mb) { return mb->fb.u.offset & 0xFFFF; }

bool isTwoWords(const FieldBlock *fb) { return fb->signature[0] == 'J' || fb->signature[0] == 'D'; }

// Raises `error` with the dotted name of `cb` followed by the formatted
// detail (two string arguments at most, a third for the "did not ").
void raiseAbout(ExecEnv *ee, const char *error, ClassHandle *cb, const char *format, const char *a,
                const char *b = "", const char *c = "") {
  char text[kMessageBuffer];
  ClassNameToDotted(unhand_class(cb)->name, text, sizeof text);
  const int32 used = static_cast<int32>(std::strlen(text));
  vmFormatString(text + used, kMessageBuffer - used, format, a, b, c);
  SignalError(ee, error, text);
}

// A final field is stored only by its own class's code.
bool refusesFinalStore(ExecEnv *ee, const FieldBlock *fb) {
  if ((fb->access & ACC_FINAL) == 0 || runningClass(ee) == fb->clazz) return false;
  raiseAbout(ee, kIllegalAccess, fb->clazz, ": field %s is final", fb->name);
  return true;
}

// Writes operand bytes 1 and 2, then the opcode, if the opcode at pc is
// still `expected`.
void rewriteWithOperands(uint8 *pc, uint8 expected, uint8 quick, uint8 first, uint8 second) {
  sysMonitorEnter(codeRewriteLock);
  if (*pc == expected) {
    pc[1] = first;
    pc[2] = second;
    __atomic_store_n(pc, quick, __ATOMIC_RELEASE);
  }
  sysMonitorExit(codeRewriteLock);
}

// The opcode alone, if the opcode at pc is still `expected`.
void rewriteOpcode(uint8 *pc, uint8 expected, uint8 quick) {
  uint8 old = expected;
  __atomic_compare_exchange_n(pc, &old, quick, false, __ATOMIC_RELEASE, __ATOMIC_RELAXED);
}

const MethodTable *tableOf(ClassHandle *cb) { return static_cast<const MethodTable *>(unhand_class(cb)->methodtable); }

uint8 virtualForm(const MethodBlock *mb) {
  return mb->fb.clazz == classJavaLangObject ? opc_invokevirtualobject_quick : opc_invokevirtual_quick;
}

void quickenVirtual(uint8 *pc, MethodBlock *mb) {
  const uint32 slot = methodSlot(mb);
  if (mb->fb.access & ACC_PRIVATE) {
    rewriteOpcode(pc, opc_invokevirtual, opc_invokenonvirtual_quick);
  } else if (slot > kLargestByteSlot || jv_InliningSwitch) {
    rewriteOpcode(pc, opc_invokevirtual, opc_invokevirtual_quick_w);
  } else {
    rewriteWithOperands(pc, opc_invokevirtual, virtualForm(mb), static_cast<uint8>(slot),
                        static_cast<uint8>(mb->args_size));
  }
}

void quickenSpecial(ExecEnv *ee, uint8 *pc, MethodBlock *mb) {
  ClassHandle *current = runningClass(ee);
  if (current != nullptr && IsSuperCall(current, mb)) {
    const uint32 slot = methodSlot(mb);
    const MethodTable *super = tableOf(unhand_class(current)->superclass);
    if (super->methods[slot] != mb) {
      rewriteWithOperands(pc, opc_invokespecial, opc_invokesuper_quick, static_cast<uint8>(slot >> 8),
                          static_cast<uint8>(slot));
      return;
    }
  }
  rewriteOpcode(pc, opc_invokespecial, opc_invokenonvirtual_quick);
}

}  // namespace

void *ResolveInstructionOperand(uint8 *pc, int32 opcode, cp_item *pool, ExecEnv *ee, uint32 kinds) {
  sysMonitorEnter(codeRewriteLock);
  const bool unchanged = *pc == opcode;
  const uint32 index = operandIndex(pc);
  sysMonitorExit(codeRewriteLock);
  if (!unchanged) return nullptr;
  if (!ResolveConstant(pool, index, ee, kinds)) return nullptr;
  return pool[index].p;
}

int32 QuickenFieldAccess(int32 opcode, uint8 *pc, FieldBlock *fb, ExecEnv *ee) {
  if (fb->access & ACC_STATIC) {
    raiseAbout(ee, kIncompatible, fb->clazz, ": field %s did not used to be static", fb->name);
    return -1;
  }
  if (opcode == opc_putfield && refusesFinalStore(ee, fb)) return -1;
  const uint32 slot = fb->u.offset / 4;
  const bool get = opcode == opc_getfield;
  if (slot > kLargestByteSlot || jv_InliningSwitch) {
    const uint8 quick = get ? opc_getfield_quick_w : opc_putfield_quick_w;
    rewriteWithOperands(pc, static_cast<uint8>(opcode), quick, pc[1], pc[2]);
    return 0;
  }
  uint8 quick = get ? opc_getfield_quick : opc_putfield_quick;
  if (isTwoWords(fb)) quick = get ? opc_getfield2_quick : opc_putfield2_quick;
  rewriteWithOperands(pc, static_cast<uint8>(opcode), quick, static_cast<uint8>(slot), pc[2]);
  return 0;
}

int32 QuickenStaticAccess(int32 opcode, uint8 *pc, FieldBlock *fb, ExecEnv *ee) {
  if ((fb->access & ACC_STATIC) == 0) {
    raiseAbout(ee, kIncompatible, fb->clazz, ": field %s used to be static", fb->name);
    return -1;
  }
  if (opcode == opc_putstatic && refusesFinalStore(ee, fb)) return -1;
  const bool get = opcode == opc_getstatic;
  uint8 quick = get ? opc_getstatic_quick : opc_putstatic_quick;
  if (isTwoWords(fb)) quick = get ? opc_getstatic2_quick : opc_putstatic2_quick;
  rewriteOpcode(pc, static_cast<uint8>(opcode), quick);
  return 0;
}

int32 QuickenInvoke(int32 opcode, uint8 *pc, MethodBlock *mb, ExecEnv *ee) {
  const bool isStatic = (mb->fb.access & ACC_STATIC) != 0;
  if (isStatic != (opcode == opc_invokestatic)) {
    raiseAbout(ee, kIncompatible, mb->fb.clazz, ": method %s%s %sused to be static", mb->fb.name,
               mb->fb.signature, isStatic ? "did not " : "");
    return -1;
  }
  if (*pc != opcode) return 0;
  switch (opcode) {
    case opc_invokestatic:
      rewriteOpcode(pc, opc_invokestatic, opc_invokestatic_quick);
      break;
    case opc_invokevirtual:
      quickenVirtual(pc, mb);
      break;
    default:
      quickenSpecial(ee, pc, mb);
      break;
  }
  return 0;
}

bool16 IsSuperCall(ClassHandle *current, MethodBlock *mb) {
  ClassBlock *c = unhand_class(current);
  if ((c->access & kAccSuper) == 0 || (mb->fb.access & ACC_PRIVATE) != 0) return PR_FALSE;
  if (std::strcmp(mb->fb.name, "<init>") == 0 || c->superclass == nullptr) return PR_FALSE;
  for (ClassHandle *k = c->superclass; k != nullptr; k = unhand_class(k)->superclass)
    if (k == mb->fb.clazz) return PR_TRUE;
  return PR_FALSE;
}

int32 SignalInterfaceNotImplemented(ExecEnv *ee, uint8 *pc, ClassHandle *receiverClass,
                                    ClassHandle *interfaceClass) {
  ee->currentFrame->lastPc = pc;
  char receiver[kMessageBuffer], iface[kMessageBuffer], text[kMessageBuffer];
  ClassNameToDotted(unhand_class(receiverClass)->name, receiver, sizeof receiver);
  ClassNameToDotted(unhand_class(interfaceClass)->name, iface, sizeof iface);
  vmFormatString(text, sizeof text, "class %s does not implement interface %s", receiver, iface);
  SignalError(ee, kIncompatible, text);
  return -1;
}
