#include "runtime/vm/StackScan.h"

// Written in assembly because only there is it certain that no callee-saved register has been reused
// before it is saved: a compiler may park a value of its own in one first.
#if defined(__x86_64__)
asm(R"(
    .text
    .globl kelvra_call_with_registers_spilled
    .type kelvra_call_with_registers_spilled, @function
kelvra_call_with_registers_spilled:
    .cfi_startproc
    pushq %rbp
    .cfi_adjust_cfa_offset 8
    pushq %rbx
    .cfi_adjust_cfa_offset 8
    pushq %r12
    .cfi_adjust_cfa_offset 8
    pushq %r13
    .cfi_adjust_cfa_offset 8
    pushq %r14
    .cfi_adjust_cfa_offset 8
    pushq %r15
    .cfi_adjust_cfa_offset 8
    subq $8, %rsp
    .cfi_adjust_cfa_offset 8
    movq %rdi, %rax
    movq %rsi, %rdi
    movq %rsp, %rsi
    call *%rax
    addq $8, %rsp
    .cfi_adjust_cfa_offset -8
    popq %r15
    .cfi_adjust_cfa_offset -8
    popq %r14
    .cfi_adjust_cfa_offset -8
    popq %r13
    .cfi_adjust_cfa_offset -8
    popq %r12
    .cfi_adjust_cfa_offset -8
    popq %rbx
    .cfi_adjust_cfa_offset -8
    popq %rbp
    .cfi_adjust_cfa_offset -8
    ret
    .cfi_endproc
    .size kelvra_call_with_registers_spilled, .-kelvra_call_with_registers_spilled

    .globl kelvra_spill_registers
    .type kelvra_spill_registers, @function
kelvra_spill_registers:
    .cfi_startproc
    movq %rbx, 0(%rdi)
    movq %rbp, 8(%rdi)
    movq %r12, 16(%rdi)
    movq %r13, 24(%rdi)
    movq %r14, 32(%rdi)
    movq %r15, 40(%rdi)
    leaq 8(%rsp), %rax
    ret
    .cfi_endproc
    .size kelvra_spill_registers, .-kelvra_spill_registers
)");
#else
#include <csetjmp>
#include <cstring>

namespace {

// Other processors: setjmp stores the registers; the buffer lies in this frame, inside the range.
[[gnu::noinline]] void spillAndCall(kelvra::SpilledRegistersCall call, void* context) {
    std::jmp_buf registers;
    setjmp(registers);
    call(context, reinterpret_cast<uintptr_t>(&registers));
}

} // namespace

extern "C" void kelvra_call_with_registers_spilled(kelvra::SpilledRegistersCall call, void* context) {
    spillAndCall(call, context);
}

extern "C" uintptr_t kelvra_spill_registers(uintptr_t* registers) {
    __builtin_unwind_init();
    std::jmp_buf buffer;
    setjmp(buffer);
    std::memcpy(registers, &buffer, sizeof(uintptr_t) * kelvra::kSpillWords);
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}
#endif
