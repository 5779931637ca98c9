; A class whose superclass is an interface, with a subclass (BadBaseSub.j).
.class public jk/BadBase
.super lk/I2
