/*
 * Keeps the one shared hook table and forwards string creation to String.
 */
#include "runtime/vm/RuntimeHooks.h"

#include "runtime/lang/String.h"

namespace kelvra {

RuntimeHooks& runtimeHooks() {
    // Built on first call, so static initialisers elsewhere can already use it.
    static RuntimeHooks hooks;
    return hooks;
}

String* newStringFromBytes(const char* text) {
    return String::initFromCString(text);
}

String* newStringFromChars(const char16_t* chars, int32_t count) {
    return String::initFromUnits(chars, 0, count);
}

} // namespace kelvra
