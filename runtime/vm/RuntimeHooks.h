#pragma once
// Calls from the object model into services that arrive with later pieces of the runtime
// (stack traces, the collector). Each is optional: an empty hook does nothing
// and answers null.
#include <cstdint>

namespace kelvra {

class Object;
class String;

struct RuntimeHooks {
    // When set, stands in for printStackTrace (tests observe diagnostics through it).
    void (*printStackTrace)() = nullptr;
    // Runs a collection with the given flags.
    void (*collect)(int flags) = nullptr;
    // Runs a collection with the given flags, then inWorld(context) before the other threads resume:
    // a full pool retries and compacts there, so data blocks move only while the world is stopped.
    void (*collectThen)(int flags, void (*inWorld)(void* context), void* context) = nullptr;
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
