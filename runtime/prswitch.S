/* prswitch.S: the two pieces of the thread switch that can't run on the
 * shared stack region (i386 System V, cdecl). */
        .text

/* _pr_ResumeOnCopy(dst, src, count, scratch, context, thrower): moves the
 * stack pointer to `scratch` (inside the incoming thread's save buffer),
 * copies the saved image (`count` bytes from `src`) onto the region at
 * `dst`, then calls thrower(context, 1), which never returns.  The region
 * is overwritten while this runs, so nothing of it may be on the region. */
        .globl  _pr_ResumeOnCopy
        .hidden _pr_ResumeOnCopy
        .type   _pr_ResumeOnCopy, @function
_pr_ResumeOnCopy:
        movl    4(%esp), %edi
        movl    8(%esp), %esi
        movl    12(%esp), %ecx
        movl    20(%esp), %ebx
        movl    24(%esp), %edx
        movl    16(%esp), %esp
        cld
        rep movsb
        pushl   $1
        pushl   %ebx
        pushl   $0                      /* the thrower never returns */
        jmp     *%edx
        .size   _pr_ResumeOnCopy, .-_pr_ResumeOnCopy

/* _pr_ThreadEntry: where a new thread's context resumes.  The context puts
 * the stack pointer 64 bytes below the region's top, the frame pointer at 0
 * and the thread's start routine in ebx; the stack is aligned for the C
 * calling convention before the call.  The start routine never returns. */
        .globl  _pr_ThreadEntry
        .hidden _pr_ThreadEntry
        .type   _pr_ThreadEntry, @function
_pr_ThreadEntry:
        andl    $-16, %esp
        call    *%ebx
        ud2
        .size   _pr_ThreadEntry, .-_pr_ThreadEntry

        .section .note.GNU-stack,"",@progbits
