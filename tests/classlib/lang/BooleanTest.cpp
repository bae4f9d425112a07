/*
 * Checks the boxed boolean of the class library: its static initialiser, hash, equality and text.
 * The fixture fills a string pool before each test and detaches it afterwards, so that toString
 * can be compared by pointer with the pooled entries.
 */
#include <gtest/gtest.h>

#include "classlib/lang/Boolean.h"
#include "classlib/lang/Integer.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

class BooleanTest : public test::BothVariantsFixture {
  protected:
    void SetUp() override {
        BothVariantsFixture::SetUp();
        // The length kFalse + 1 makes kFalse the last valid index. Each slot first gets a filler
        // text, so a lookup at a wrong index yields "literal" instead of a null.
        ObjectArray* strings = newObjectArray(nullptr, pool::kFalse + 1);
        for (int32_t i = 0; i < strings->length(); ++i)
            (*strings)[i] = String::initFromCString("literal");
        (*strings)[pool::kTrue] = String::initFromCString("true");
        (*strings)[pool::kFalse] = String::initFromCString("false");
        setStringPool(strings);
    }
    void TearDown() override {
        // The pool is detached while the base fixture is still up, the reverse of the order in
        // SetUp.
        setStringPool(nullptr);
        BothVariantsFixture::TearDown();
    }
};
KELVRA_BOTH_VARIANTS(BooleanTest);

TEST_P(BooleanTest, StaticInitialiserMakesTrueAndFalse) {
    java_lang_Boolean* TRUE = nullptr;
    java_lang_Boolean* FALSE = nullptr;
    java_lang_Boolean::staticInit(&TRUE, &FALSE);
    ASSERT_NE(TRUE, nullptr);
    ASSERT_NE(FALSE, nullptr);
    EXPECT_EQ(TRUE->classId(), classTable().idOf(Cls::java_lang_Boolean));
    EXPECT_EQ(TRUE->value, 1);
    EXPECT_EQ(FALSE->value, 0);
    EXPECT_TRUE(TRUE->booleanValue());
    EXPECT_FALSE(FALSE->booleanValue());
}

TEST_P(BooleanTest, HashEqualsAndTextFollowTheValue) {
    java_lang_Boolean* yes = java_lang_Boolean::create(true);
    java_lang_Boolean* no = java_lang_Boolean::create(false);
    EXPECT_EQ(yes->hashCode(), 1);
    EXPECT_EQ(no->hashCode(), 0);
    EXPECT_EQ(yes->equals(java_lang_Boolean::create(true)), 1);
    EXPECT_EQ(yes->equals(no), 0);
    EXPECT_EQ(no->equals(nullptr), 0);
    // The Integer holds the number that false has as its value, yet the class differs, so equals
    // gives 0.
    EXPECT_EQ(no->equals(java_lang_Integer::create(0)), 0);
    // The texts are the pooled Strings themselves.
    EXPECT_EQ(yes->toString(), StringLiteralPool(pool::kTrue));
    EXPECT_EQ(no->toString(), StringLiteralPool(pool::kFalse));
}

} // namespace
} // namespace kelvra
