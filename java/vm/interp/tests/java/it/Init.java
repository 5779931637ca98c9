package it;

/** The order in which classes are initialised, recorded digit by digit. */
public class Init {
    static int log;
    static void note(int digit) { log = log * 10 + digit; }

    static int byStatic() { log = 0; int v = InitA.value; note(9); return log * 100 + v; }
    static int byNew() { log = 0; new InitB(); note(9); return log; }
    static int bySubclass() { log = 0; InitD.touch(); return log; }
    static int byInstanceof() { log = 0; Object o = null; boolean b = o instanceof InitE; note(9); return log; }
    static int byCheckcast() { log = 0; Object o = null; InitF f = (InitF) o; note(9); return log; }
    static int byAnewarray() { log = 0; InitG[] g = new InitG[2]; note(9); return log + g.length * 0; }
    static int failing() { return InitH.value; }
    static int failingAgain() {
        try {
            return InitH.value;
        } catch (Throwable t) {
            return InitH.value;
        }
    }
}

class InitA { static int value = 5; static { Init.note(1); } }
class InitB { static { Init.note(2); } }
class InitC { static { Init.note(3); } }
class InitD extends InitC { static { Init.note(4); } static void touch() { Init.note(5); } }
class InitE { static { Init.note(6); } }
class InitF { static { Init.note(7); } }
class InitG { static { Init.note(8); } }
class InitH { static int value; static { if (value == 0) throw new RuntimeException("init"); } }
