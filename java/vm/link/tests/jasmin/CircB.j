.class public jk/CircB
.super jk/CircA
