#pragma once
// Test fixtures: a fresh pair of pools and the class table of a chosen program.
#include <gtest/gtest.h>

#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra::test {

// Small pools keep each test fast; sizes are build settings in the programs.
class RuntimeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        savedHooks_ = runtimeHooks();
        selectVariant(vgaVariant());
        createMemoryManagers(1 << 20, dataPoolBytes());
    }
    // A fixture that loads a whole sample level holds more data than most tests.
    virtual size_t dataPoolBytes() const { return 1 << 20; }
    void TearDown() override {
        // A monitor slot left by one test must not be found by a new object at the same address.
        monitorTable().reset();
        destroyMemoryManagers();
        runtimeHooks() = savedHooks_;
        selectVariant(vgaVariant());
    }

  private:
    RuntimeHooks savedHooks_;
};

// Runs a test body under each program's settings.
class BothVariantsFixture : public RuntimeFixture, public ::testing::WithParamInterface<const Variant*> {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        selectVariant(*GetParam());
    }
};

inline std::string variantName(const ::testing::TestParamInfo<const Variant*>& info) {
    return info.param->program;
}

#define KELVRA_BOTH_VARIANTS(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Programs, Suite,                                                                \
                             ::testing::Values(&::kelvra::vgaVariant(), &::kelvra::qvgaVariant()),           \
                             ::kelvra::test::variantName)

} // namespace kelvra::test
