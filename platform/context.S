/* context.S: Catch and Throw for the i386 System V ABI (cdecl).
 *
 * A CATCHBUF is nine 32-bit words: ebx, esi, edi, ebp, esp, eip, the x87
 * control word, MXCSR and a spare.  The saved esp is the value the caller
 * sees after Catch returns (pointing at Catch's argument slot), so Throw
 * restores it and jumps to the saved return address. */
        .text

        .globl  Catch
        .type   Catch, @function
Catch:
        movl    4(%esp), %eax           /* buf */
        movl    %ebx, 0(%eax)
        movl    %esi, 4(%eax)
        movl    %edi, 8(%eax)
        movl    %ebp, 12(%eax)
        leal    4(%esp), %ecx           /* esp after the return */
        movl    %ecx, 16(%eax)
        movl    (%esp), %ecx            /* return address */
        movl    %ecx, 20(%eax)
        movl    $0, 24(%eax)
        fnstcw  24(%eax)
        stmxcsr 28(%eax)
        xorl    %eax, %eax
        ret
        .size   Catch, .-Catch

        .globl  Throw
        .type   Throw, @function
Throw:
        movl    4(%esp), %edx           /* buf */
        movl    8(%esp), %eax           /* value Catch returns */
        movl    0(%edx), %ebx
        movl    4(%edx), %esi
        movl    8(%edx), %edi
        movl    12(%edx), %ebp
        fldcw   24(%edx)
        ldmxcsr 28(%edx)
        movl    16(%edx), %esp
        jmp     *20(%edx)
        .size   Throw, .-Throw

        .section .note.GNU-stack,"",@progbits
