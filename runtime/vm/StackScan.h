#pragma once
// Making a thread's references visible to the conservative stack scan. A thread that stops for a
// collection first pushes its callee-saved registers onto its own stack, so every reference it holds
// lies between its recorded stack pointer and its stack top.
#include <cstdint>

namespace kelvra {

using SpilledRegistersCall = void (*)(void* context, uintptr_t stackPointer);

// Pushes the callee-saved registers, then calls call(context, sp) where sp is the stack pointer below
// them: the range [sp, stack top) holds every reference the calling thread keeps.
extern "C" void kelvra_call_with_registers_spilled(SpilledRegistersCall call, void* context);

// Stores the callee-saved registers, as the caller has them, into registers (at least
// kSpillWords words) and answers the caller's stack pointer. Writes no callee-saved register itself.
extern "C" uintptr_t kelvra_spill_registers(uintptr_t* registers);
constexpr int kSpillWords = 6;

} // namespace kelvra
