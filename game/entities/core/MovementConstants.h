#pragma once
// The entity constants of both programs as one table. kelvra_qvga plays in a half-scale world, so most of
// its speeds, accelerations and distances are half of kelvra_vga's (truncated toward zero), one is set
// anew, and the rest keep their value. Each row names the constant by its place among the non-zero
// constants the initialiser stores, so that no constant is halved by analogy; rows the game never reads
// stay in the table to keep the places whole.
#include <cstdint>
#include <span>

#include "game/entities/core/EntityConstants.h"
#include "runtime/platform/Variant.h"

namespace kelvra {

enum class MovementRule : uint8_t {
    half,  // kelvra_qvga's value is kelvra_vga's / 2, toward zero
    keep,  // the same in both programs
    value, // kelvra_qvga's value is given
};

struct MovementConstant {
    int16_t place;
    const char* name; // the code's name; null for a constant no game code reads
    // Where it is kept: an int field, a byte field, or an element of an int array; all null when unread.
    int32_t EntityConstants::*field;
    int8_t EntityConstants::*byteField;
    IntArray* EntityConstants::*array;
    int8_t element;
    int32_t vga;
    MovementRule rule;
    int32_t qvga; // only for MovementRule::value
    // Computed by the initialiser from other constants or the view, not copied from this table.
    bool derived;
};

std::span<const MovementConstant> movementConstants();
// The row's value in a program.
int32_t movementValue(const MovementConstant& row, ProgramId program);
// The row's value as the constants hold it now; false when the row is kept nowhere (or its array is
// missing).
bool readMovementConstant(const EntityConstants& e, const MovementConstant& row, int32_t& value);
// Stores the program's value of every row that is neither derived nor equal to kelvra_vga's, over the
// kelvra_vga values the initialiser stored first.
void applyMovementConstants(EntityConstants& e, ProgramId program);

} // namespace kelvra
