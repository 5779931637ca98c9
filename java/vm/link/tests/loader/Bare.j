; A subclass of lk/Holder without a constructor of its own.
.class public lk/Bare
.super lk/Holder
