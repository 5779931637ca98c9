.class public jk/MissingInterface
.super java/lang/Object
.implements lk/NoSuchInterface
