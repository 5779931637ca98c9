; Loaded only by the verification-mode test, by a class loader: its
; method bad returns an int as a float, which the verifier refuses.
.class public lk/Vetted
.super java/lang/Object

.method public <init>()V
  .limit stack 1
  aload_0
  invokespecial java/lang/Object/<init>()V
  return
.end method

.method public static bad()I
  .limit stack 1
  iconst_1
  freturn
.end method
