; Implements a class.
.class public jk/NotAnInterface
.super java/lang/Object
.implements lk/Base
