; References every kind of member it may or may not reach (a class of the
; package lk, loaded by a class loader).
.class public lk/Intruder
.super java/lang/Object

.method public static touch(Llk/Holder;)V
  .limit stack 2
  .limit locals 1
  aload_0
  getfield lk/Holder/secret I
  aload_0
  getfield lk/Holder/missing I
  aload_0
  getfield lk/Holder/shared I
  aload_0
  invokevirtual lk/Holder/nothing()V
  invokestatic lk/Holder/hush()V
  new lk/Bare
  invokespecial lk/Bare/<init>()V
  new lk/Hidden
  new lk/Absent
  aload_0
  getfield lk/Bare/open I
  return
.end method
