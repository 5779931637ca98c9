; A class of another package reaching package-private things of lk.
.class public jk/Stranger
.super java/lang/Object

.method public static touch(Llk/Holder;)V
  .limit stack 2
  .limit locals 1
  aload_0
  getfield lk/Holder/shared I
  pop
  aload_0
  getfield lk/Holder/inherited I
  pop
  new lk/Hidden
  pop
  return
.end method
