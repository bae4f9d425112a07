#pragma once
// Texts for test expectations: a String as narrow text, and the pending exception as "Class: message".
#include <string>

#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra::test {

// Each unit's low byte; "<null>" for no String.
inline std::string text(String* s) {
    if (!s) return "<null>";
    std::string out;
    for (int32_t i = 0; i < s->length(); ++i)
        out += static_cast<char>(s->chars()[i]);
    return out;
}

// The pending exception as "Class: message", or "none"; clears it.
inline std::string takePending() {
    java_lang_Throwable* e = pendingException();
    if (!e) return "none";
    std::string out = std::string(clsName(classTable().clsOf(e->classId()))) + ": " + text(e->getMessage());
    clearPendingException();
    return out;
}

} // namespace kelvra::test
