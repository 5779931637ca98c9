; A method whose handlers name a class never loaded, lk/Boom,
; RuntimeException and Error, then catch everything.
.class public jk/Catcher
.super java/lang/Object

.method public static run()V
  .limit stack 1
  .limit locals 1
  .catch lk/NeverLoaded from L0 to L1 using H0
  .catch lk/Boom from L0 to L1 using H1
  .catch java/lang/RuntimeException from L0 to L1 using H2
  .catch java/lang/Error from L0 to L1 using H3
  .catch all from L0 to L2 using H4
L0:
  nop
  nop
L1:
  nop
L2:
  return
H0:
  return
H1:
  return
H2:
  return
H3:
  return
H4:
  return
.end method
