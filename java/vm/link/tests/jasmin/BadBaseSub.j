.class public jk/BadBaseSub
.super jk/BadBase
