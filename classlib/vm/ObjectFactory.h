#pragma once
// The object factory: a new object of a class given by its id, allocated in the object pool (collectable,
// registered with the collector, zeroed) with its header constructor run and no constructor body; the
// operand stack's "new" is its caller. Each program builds its own list of classes (the two programs
// number their classes differently and do not build the same set); any other id gives null.
//
// The factory knows a class through its creator. The library's classes have theirs from the start; the
// classes of the layers above (the game library's and the game's) register theirs when they arrive, and
// until then the factory gives null for them too.
#include <cstdint>
#include <span>

#include "runtime/vm/ClassId.h"

namespace kelvra {

class Object;
struct ClassLayout;

// Allocates the object and runs its header constructor; null when the pool is full.
using ObjectCreator = Object* (*)();

// The new object, or null for an id the running program's list does not hold, a class without a
// creator, or a full pool.
Object* ObjectFactory(int32_t classId);
// Makes ObjectFactory the operand stack's factory.
void installObjectFactory();

// Gives a class its creator; null takes it away again. Meant for start-up, before other threads run.
void registerObjectCreator(Cls cls, ObjectCreator creator);
ObjectCreator objectCreatorOf(Cls cls);

// The classes the factory builds in a program with this class table, in class-id order; empty for a
// table it has no list for.
std::span<const Cls> factoryClassesOf(const ClassLayout& layout);

} // namespace kelvra
