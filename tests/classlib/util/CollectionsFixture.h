#pragma once
// The fixture of the collection tests: fresh pools under each program, a string pool holding the
// texts the collections use, a clean exception state and monitor table, and helpers to read texts and
// the pending exception.
#include <gtest/gtest.h>

#include <string>

#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/support/PendingText.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {

inline String* str(const char* s) {
    return String::initFromCString(s);
}

class CollectionsFixture : public BothVariantsFixture {
  protected:
    void SetUp() override {
        BothVariantsFixture::SetUp();
        exceptionState() = ThreadExceptionState{};
        runtimeHooks().printStackTrace = [] {};
        ObjectArray* strings = newObjectArray(nullptr, 200);
        for (int32_t i = 0; i < strings->length(); ++i)
            (*strings)[i] = str("unused");
        (*strings)[pool::kCommaSpace] = str(", ");
        (*strings)[pool::kEmpty] = str("");
        (*strings)[pool::kIllegalCapacity] = str("Illegal capacity");
        (*strings)[pool::kBoundNotPositive] = str("n must be positive");
        (*strings)[pool::kOpenBrace] = str("{");
        (*strings)[pool::kEquals] = str("=");
        (*strings)[pool::kCloseBrace] = str("}");
        (*strings)[pool::kHashtableEnumerator] = str("Hashtable Enumerator");
        (*strings)[pool::kArrayIndexOutOfRange] = str("Array index out of range: ");
        setStringPool(strings);
    }
    void TearDown() override {
        setStringPool(nullptr);
        exceptionState() = ThreadExceptionState{};
        monitorTable().reset();
        BothVariantsFixture::TearDown();
    }
};

} // namespace kelvra::test
