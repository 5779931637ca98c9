; Claims lk/I1 but has no b(): its slot for b is -1.
.class public jk/Lacking
.super java/lang/Object
.implements lk/I1

.method public a()V
  .limit stack 0
  .limit locals 1
  return
.end method
