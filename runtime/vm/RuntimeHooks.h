#pragma once
// Calls from the object model into services that arrive with later pieces of the runtime
// (strings, stack traces, monitors, the collector). Each is optional: an empty hook does nothing
// and answers null.
#include <cstdint>

namespace kelvra {

class Object;
class String;

struct RuntimeHooks {
    // A new String from 8-bit text (each byte one character).
    String* (*newStringFromBytes)(const char* text) = nullptr;
    // A new String from UTF-16 units.
    String* (*newStringFromChars)(const char16_t* chars, int32_t count) = nullptr;
    // Prints the method-name stack of the current thread.
    void (*printStackTrace)() = nullptr;
    // Releases the monitor slot bound to an object, if any.
    void (*releaseMonitor)(Object* object) = nullptr;
    // Runs a collection with the given flags.
    void (*collect)(int flags) = nullptr;
    // Hands a fresh collectable block of the object pool to the object manager.
    void (*registerObject)(void* block) = nullptr;
};

RuntimeHooks& runtimeHooks();

// Convenience wrappers that tolerate empty hooks.
String* newStringFromBytes(const char* text);
String* newStringFromChars(const char16_t* chars, int32_t count);
void printStackTrace();

} // namespace kelvra
