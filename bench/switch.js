// A small interpreter: a program for a stack machine held in an array of
// numbers, decoded by a switch statement over dense case labels (numbers:
// this engine evaluates case labels when it compiles the function).
// test: SIZE 1 prints 33629
var n = typeof SIZE == "number" ? SIZE : 1600;

var PUSH = 0, ADD = 1, SUB = 2, MUL = 3, DUP = 4, SWAP = 5, OVER = 6, JNZ = 7, DEC = 8,
    POP = 9, AND = 10, HALT = 11;

// acc = 1; c = 200; do { acc = (acc * 3 + c) & 0xffff } while (--c); the
// stack holds acc and c.
var program = [PUSH, 1, PUSH, 200,
               SWAP, PUSH, 3, MUL, OVER, ADD, PUSH, 65535, AND, SWAP,
               DEC, DUP, JNZ, 4,
               POP, HALT];

function run(prog, extra) {
    var stack = [], sp = 0, pc = 0;
    stack[sp++] = 0;
    for (;;) {
        switch (prog[pc++]) {
        case 0:  /* PUSH */ stack[sp++] = prog[pc++]; break;
        case 1:  /* ADD */ sp--; stack[sp - 1] = stack[sp - 1] + stack[sp]; break;
        case 2:  /* SUB */ sp--; stack[sp - 1] = stack[sp - 1] - stack[sp]; break;
        case 3:  /* MUL */ sp--; stack[sp - 1] = stack[sp - 1] * stack[sp]; break;
        case 4:  /* DUP */ stack[sp] = stack[sp - 1]; sp++; break;
        case 5:  /* SWAP */ var t = stack[sp - 1]; stack[sp - 1] = stack[sp - 2]; stack[sp - 2] = t; break;
        case 6:  /* OVER */ stack[sp] = stack[sp - 2]; sp++; break;
        case 7:  /* JNZ */ if (stack[--sp] != 0) pc = prog[pc]; else pc++; break;
        case 8:  /* DEC */ stack[sp - 1]--; break;
        case 9:  /* POP */ sp--; break;
        case 10:  /* AND */ sp--; stack[sp - 1] = stack[sp - 1] & stack[sp]; break;
        case 11:  /* HALT */ return stack[sp - 1] + extra;
        }
    }
}

var check = 0;
for (var r = 0; r < n; r++)
    check = (check * 5 + run(program, r)) & 0x3fffffff;
print(check);
