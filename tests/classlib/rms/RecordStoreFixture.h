#pragma once
// The record-store tests: a fresh data folder (KELVRA_HOME) per test, the program's real string pool
// (the file names come from it), the chosen program's class table, and helpers for records and
// pending exceptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/lang/Integer.h"
#include "classlib/rms/RecordEnumeration.h"
#include "classlib/rms/RecordStore.h"
#include "classlib/util/Vector.h"
#include "host/Files.h"
#include "runtime/lang/StringCText.h"
#include "runtime/platform/Variant.h"
#include "tests/classlib/io/FilesFixture.h"
#include "tests/runtime/support/PendingText.h"
#include "tests/runtime/support/SampleStringPool.h"

namespace kelvra::test {

using RecordStore = javax_microedition_rms_RecordStore;

class RecordStoreFixture : public FilesFixture, public ::testing::WithParamInterface<const Variant*> {
  public:
    static ByteArray* record(const std::string& text) {
        ByteArray* array = newByteArray(static_cast<int32_t>(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = static_cast<int8_t>(text[i]);
        return array;
    }
    static RecordStore* open(const char* name, bool create = true) {
        return RecordStore::openRecordStore(javaString(name), create);
    }
    static int32_t add(RecordStore* store, const std::string& text) {
        return store->addRecord(record(text), 0, static_cast<int32_t>(text.size()));
    }

  protected:
    void afterSetUp() override {
        selectVariant(*GetParam());
        FilesFixture::afterSetUp();
        installSampleStringPool();
    }
    void TearDown() override {
        host::setFileFaultInjector({});
        setStringPool(nullptr);
        FilesFixture::TearDown();
    }

    static std::string textOfRecord(RecordStore* store, int32_t id) { return textOf(store->getRecord(id)); }

    // The store as a fresh open finds it: "last=<lastId> [id:bytes ...]". A store that was never written
    // holds what an empty one does; a store that does not open gives the exception.
    std::string contentOf(const char* name) {
        RecordStore* store = open(name, false);
        if (!store) {
            std::string why = takePending();
            return why.rfind("javax_microedition_rms_RecordStoreNotFoundException", 0) == 0 ? "last=0 []"
                                                                                            : why;
        }
        std::string out = "last=" + std::to_string(store->lastId) + " [";
        for (int32_t i = 0; i < store->getNumRecords(); ++i) {
            const int32_t id = static_cast<java_lang_Integer*>(store->ids->elementAt(i))->intValue();
            out += (i ? " " : "") + std::to_string(id) + ":" + textOfRecord(store, id);
        }
        return out + "]";
    }

    // The names of the files in the data folder that end in ".tmp".
    std::vector<std::string> temporaryFiles() const {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(dataFolder(), missing))
            if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
        return names;
    }
    void emptyDataFolder() const {
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(dataFolder(), missing))
            fs::remove_all(entry.path());
    }
};

} // namespace kelvra::test
