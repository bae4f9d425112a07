#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "runtime/lang/String.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/Object.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

// Counts the stack traces the object model asks for.
int g_traces = 0;

// The text of a String whose characters all fit in 8 bits.
std::string narrow(String* s) {
    std::string text;
    for (int32_t i = 0; s && i < s->length(); ++i)
        text += static_cast<char>(s->chars()[i]);
    return text;
}

class ObjectTest : public test::BothVariantsFixture {
  protected:
    void SetUp() override {
        BothVariantsFixture::SetUp();
        g_traces = 0;
        runtimeHooks().printStackTrace = [] { ++g_traces; };
    }
    bool vga() const { return GetParam() == &vgaVariant(); }
};

TEST_P(ObjectTest, HeaderWordOfFreshObjects) {
    Object* vector = newObject<Object>(Cls::java_util_Vector);
    Object* thread = newObject<Object>(Cls::java_lang_Thread);
    uint32_t vectorId = static_cast<uint32_t>(classTable().idOf(Cls::java_util_Vector));
    EXPECT_EQ(vector->headerWord(), 0x01010000u + vectorId);
    EXPECT_EQ(vector->headerWord(), vga() ? 0x01010043u : 0x01010040u);
    // Thread objects are never collected in the threaded program; the other collects them.
    EXPECT_EQ(thread->headerWord(), vga() ? 0x01000030u : 0x01010030u);
    EXPECT_EQ(thread->isCollectable(), !vga());
    EXPECT_EQ(vector->markNibble(), 1u);

    vector->setMarkNibble(0);
    vector->setClassId(header::kFreedClassId);
    EXPECT_EQ(vector->headerWord(), 0x0001FEEEu);
    EXPECT_EQ(vector->classId(), int16_t(0xFEEE)); // read as signed 16-bit
    EXPECT_EQ(classTable().classOf(vector), nullptr);
}

TEST_P(ObjectTest, RootOperations) {
    Object* a = newObject<Object>(Cls::cEntity);
    Object* b = newObject<Object>(Cls::cEntity);
    EXPECT_EQ(a->equals(a), 1);
    EXPECT_EQ(a->equals(b), 0);
    EXPECT_EQ(a->equals(nullptr), 0);
    EXPECT_EQ(a->getInterface(classTable().idOf(Cls::java_lang_Runnable)), nullptr);

    testing::internal::CaptureStdout();
    EXPECT_EQ(a->clone(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "clone\n");
    EXPECT_EQ(g_traces, 1);

    char expected[64];
    snprintf(expected, sizeof expected, "Object_id=%d @0x%" PRIxPTR, classTable().idOf(Cls::cEntity),
             reinterpret_cast<uintptr_t>(a));
    std::string text = narrow(a->toString());
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find_first_of("ABCDEF"), std::string::npos);

    // destroy frees the object's monitor slot; an object without one is left alone.
    // (kelvra_qvga's synchronized takes no slot: the slot is made directly.)
    ASSERT_GE(MonitorSlotFind(a, true), 0);
    a->destroy();
    EXPECT_EQ(MonitorSlotFind(a, false), -1);
    b->destroy();
    EXPECT_EQ(MonitorSlotFind(b, false), -1);
}

TEST_P(ObjectTest, HashCodeFoldsBothHalvesOfTheAddress) {
    Object* a = newObject<Object>(Cls::Object);
    auto address = reinterpret_cast<uint64_t>(a);
    EXPECT_EQ(uint32_t(a->hashCode()), uint32_t(address) ^ uint32_t(address >> 32));
    EXPECT_EQ(a->hashCode(), a->hashCode());
}

TEST_P(ObjectTest, ClassNameIsAString) {
    String* name = Class_getName(classTable().forName("java.util.Vector"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->classId(), classTable().idOf(Cls::String));
    EXPECT_EQ(narrow(name), "java_util_Vector");
}

KELVRA_BOTH_VARIANTS(ObjectTest);

} // namespace
} // namespace kelvra
