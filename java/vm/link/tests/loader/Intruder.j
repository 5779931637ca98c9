; References every kind of member it may or may not reach (a class of the
; package lk, loaded by a class loader), in code the verifier accepts.
.class public lk/Intruder
.super java/lang/Object

.method public static touch(Llk/Holder;)V
  .limit stack 2
  .limit locals 1
  aload_0
  getfield lk/Holder/secret I
  pop
  aload_0
  getfield lk/Holder/missing I
  pop
  aload_0
  getfield lk/Holder/shared I
  pop
  aload_0
  invokevirtual lk/Holder/nothing()V
  invokestatic lk/Holder/hush()V
  new lk/Bare
  invokespecial lk/Bare/<init>()V
  new lk/Hidden
  pop
  new lk/Absent
  pop
  aload_0
  checkcast lk/Bare
  getfield lk/Bare/open I
  pop
  return
.end method
