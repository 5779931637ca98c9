; A class whose superclass is an interface.
.class public jk/OnInterface
.super lk/I1
