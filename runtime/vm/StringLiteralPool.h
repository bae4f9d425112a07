#pragma once
// The string literals of all translated code, fetched by number. The pool is an ObjectArray of Strings
// that the static initialiser loads once; its Strings are never collected.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class String;

// The n-th pooled String. A missing pool prints "NullPointer", a number outside the pool a diagnostic,
// each with the stack trace, and both answer null.
String* StringLiteralPool(int32_t n);

void setStringPool(ObjectArray* pool);
ObjectArray* stringPool();
// The field that holds the pool: a root of the collector.
ObjectArray** stringPoolField();

} // namespace kelvra
