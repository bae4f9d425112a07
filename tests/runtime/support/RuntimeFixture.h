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
        createMemoryManagers(objectPoolSize_, dataPoolSize_);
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

    // A fixture that reads whole data sets sets larger pools in its constructor.
    size_t objectPoolSize_ = 1 << 20;
    size_t dataPoolSize_ = 1 << 20;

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
