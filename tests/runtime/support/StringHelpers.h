#pragma once
// Strings in tests: making them from literals, reading them back, and a fixture that counts the
// stack traces the runtime prints after its diagnostics.
#include <string>

#include "runtime/lang/String.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {

inline String* S(const std::u16string& text) {
    return String::initFromUnits(text.data(), 0, static_cast<int32_t>(text.size()));
}

inline std::u16string units(const String* s) {
    return s ? std::u16string(s->chars(), static_cast<size_t>(s->length())) : u"<null>";
}

inline int g_traces = 0;

class TraceCountingFixture : public RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        g_traces = 0;
        runtimeHooks().printStackTrace = [] { ++g_traces; };
    }
};

} // namespace kelvra::test
