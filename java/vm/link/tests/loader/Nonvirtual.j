; Defined only by a test class loader: a nonvirtual call into its
; superclass (allowed), then one into a class outside its superclasses,
; which the verifier refuses for a class loader's classes.
.class public lk/Nonvirtual
.super java/lang/Object

.method public <init>()V
  .limit stack 1
  aload_0
  invokespecial java/lang/Object/<init>()V
  return
.end method

.method public own()I
  .limit stack 1
  aload_0
  invokespecial java/lang/Object/hashCode()I
  ireturn
.end method

.method public static m(Ljava/lang/String;)V
  .limit stack 1
  aload_0
  invokespecial java/lang/String/hashCode()I
  pop
  return
.end method
