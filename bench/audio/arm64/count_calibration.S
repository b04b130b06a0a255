// ITERATIONS passes of a four-instruction loop, then exit(0) without any C library:
// 4 * ITERATIONS + 4 instructions executed in all (ldr before, mov, mov, svc after).
    .text
    .global _start
_start:
    ldr x0, =ITERATIONS
1:  add x1, x1, #1
    add x2, x2, x1
    subs x0, x0, #1
    b.ne 1b
    mov x0, #0
    mov x8, #93 // exit
    svc #0
