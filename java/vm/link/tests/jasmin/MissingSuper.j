.class public jk/MissingSuper
.super lk/NoSuchBase
