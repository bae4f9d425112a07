#pragma once
// A program's class table as data: the classes in class-id order with their superclasses.
#include <span>

#include "runtime/vm/ClassId.h"

namespace kelvra {

struct ClassLayoutEntry {
    Cls cls;
    Cls super; // Cls::None only for Object
};

struct ClassLayout {
    const char* program;
    std::span<const ClassLayoutEntry> entries; // entry n describes class id n
};

// The 130 classes of kelvra_vga and the 117 of kelvra_qvga.
const ClassLayout& vgaClassLayout();
const ClassLayout& qvgaClassLayout();

} // namespace kelvra
