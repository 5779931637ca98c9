; Replaces the stub vk/ProbeLax.java after ecj compiled the probe against it:
; value returns an int as a float, which the verifier refuses.
.class public vk/ProbeLax
.super java/lang/Object

.method public static value()I
  .limit stack 1
  iconst_1
  freturn
.end method
