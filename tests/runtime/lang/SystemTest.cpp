/*
 * Checks that System.gc reaches the collect hook with flags 0 and that currentTimeMillis follows
 * the host's tick count.
 */
#include <gtest/gtest.h>

#include "host/Clock.h"
#include "runtime/lang/System.h"
#include "runtime/vm/RuntimeHooks.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

int g_collections = 0;
int g_lastFlags = -1;

class SystemTest : public test::RuntimeFixture {};

TEST_F(SystemTest, GcAsksForACollectionWithFlagsZero) {
    java_lang_System::gc(); // no object manager yet: nothing happens
    g_collections = 0;
    runtimeHooks().collect = [](int flags) {
        ++g_collections;
        g_lastFlags = flags;
    };
    java_lang_System::gc();
    EXPECT_EQ(g_collections, 1);
    EXPECT_EQ(g_lastFlags, 0);
}

TEST_F(SystemTest, CurrentTimeMillisIsTheTickWidenedWithHighWordZero) {
    uint32_t before = host::tickCount();
    int64_t now = java_lang_System::currentTimeMillis();
    uint32_t after = host::tickCount();
    EXPECT_EQ(now >> 32, 0);
    // Unsigned differences stay right when the tick wraps: from 0xFFFFFFFE to 3 is 5, and a
    // reading of 1 lies 3 after the start.
    EXPECT_LE(static_cast<uint32_t>(now) - before, after - before);
}

} // namespace
} // namespace kelvra
