#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

RuntimeHooks& runtimeHooks() {
    static RuntimeHooks hooks;
    return hooks;
}

String* newStringFromBytes(const char* text) {
    auto hook = runtimeHooks().newStringFromBytes;
    return hook ? hook(text) : nullptr;
}

String* newStringFromChars(const char16_t* chars, int32_t count) {
    auto hook = runtimeHooks().newStringFromChars;
    return hook ? hook(chars, count) : nullptr;
}

void printStackTrace() {
    if (auto hook = runtimeHooks().printStackTrace) hook();
}

} // namespace kelvra
