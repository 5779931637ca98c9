; Two classes each naming the other as superclass (with CircB.j).
.class public jk/CircA
.super jk/CircB
