#pragma once
// Calls from the object model into services that arrive with later pieces of the runtime
// (stack traces, monitors, the collector). Each is optional: an empty hook does nothing
// and answers null.
#include <cstdint>

namespace kelvra {

class Object;
class String;

struct RuntimeHooks {
    // When set, stands in for printStackTrace (tests observe diagnostics through it).
    void (*printStackTrace)() = nullptr;
    // Releases the monitor slot bound to an object, if any.
    void (*releaseMonitor)(Object* object) = nullptr;
    // Runs a collection with the given flags.
    void (*collect)(int flags) = nullptr;
    // Hands a fresh collectable block of the object pool to the object manager.
    void (*registerObject)(void* block) = nullptr;
};

RuntimeHooks& runtimeHooks();

// A new String from 8-bit text, each byte one character (String::initFromCString).
String* newStringFromBytes(const char* text);
// A new String of count UTF-16 units (String::initFromUnits).
String* newStringFromChars(const char16_t* chars, int32_t count);
// Prints the calling thread's stack trace (defined with the exception machinery, Exceptions.cpp).
void printStackTrace();

} // namespace kelvra
