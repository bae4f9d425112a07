#pragma once
// Shared pieces of the file, archive, property and start-up tests: a fresh root R (KELVRA_HOME) per test
// with the data folder below it, archives built by the data builder, an installed object manager (so
// that a final collection closes every file a test left open), and a small stand-in string pool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/io/ResourceArchive.h"
#include "classlib/vm/StaticClass.h"
#include "classlib/vm/StaticInitialiser.h"
#include "host/Files.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/OperandStack.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/vm/GcTestSupport.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/Archive.h"

namespace kelvra::test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Entries = std::vector<std::pair<std::string, Bytes>>;

inline Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline std::string textOf(const ByteArray* array) {
    if (!array) return "<null>";
    const auto* data = reinterpret_cast<const char*>(array->data());
    return std::string(data, data + array->length());
}

inline std::u16string units(const String* s) {
    return s ? std::u16string(s->chars(), static_cast<size_t>(s->length())) : u"<null>";
}

inline String* javaString(const std::u16string& text) {
    return String::initFromUnits(text.data(), 0, static_cast<int32_t>(text.size()));
}

inline String* javaString(const char* text) {
    return String::initFromCString(text);
}

inline bool pending(Cls cls) {
    java_lang_Throwable* exception = pendingException();
    return exception && exception->classId() == classTable().idOf(cls);
}

inline int g_fileTraces = 0;

class FilesFixture : public GcFixture {
  protected:
    void afterSetUp() override {
        clearPendingException();
        g_fileTraces = 0;
        runtimeHooks().printStackTrace = [] { ++g_fileTraces; };
        // R keeps an upper-case letter: only the part below it is lower-cased.
        root_ = temp_.path() / "Home";
        if (const char* old = std::getenv("KELVRA_HOME")) oldHome_ = old;
        setenv("KELVRA_HOME", root_.c_str(), 1);
        host::reloadFileEnvironment();
        clearStaticClass();
        useStandInPool();
    }
    void TearDown() override {
        clearPendingException();
        // Every object goes, and with them the files the test left open.
        collect(gcflags::kFreeAll);
        clearStaticClass();
        staticInitHooks() = {};
        setObjectFactory(nullptr);
        setImageResourceReader(nullptr);
        setThrowablePrinter(nullptr);
        if (oldHome_)
            setenv("KELVRA_HOME", oldHome_->c_str(), 1);
        else
            unsetenv("KELVRA_HOME");
        host::reloadFileEnvironment();
        GcFixture::TearDown();
    }

    // A pool whose texts are all "literal", so that exceptions made before a real pool exists have a
    // message and print nothing.
    void useStandInPool(int32_t count = 210) {
        ObjectArray* strings = newObjectArray(nullptr, count);
        for (int32_t i = 0; i < count; ++i)
            (*strings)[i] = String::initFromCString("literal");
        setStringPool(strings);
    }

    fs::path dataFolder() const { return root_ / "quellmar" / "kelvra"; }
    fs::path archivePath() const { return dataFolder() / "data.bar"; }
    std::string archiveDevicePath() const { return "\\program files\\quellmar\\kelvra\\data.bar"; }

    // Writes a file below the data folder (the folders on the way are made).
    void writeFile(const fs::path& relative, const Bytes& content) {
        fs::path path = dataFolder() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
    }
    Bytes readFile(const fs::path& relative) const {
        std::ifstream in(dataFolder() / relative, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // data.bar made by the data builder from the entries, in order; the same name may come twice.
    Bytes archiveOf(const Entries& entries) {
        tools::ArchiveWriter writer(tools::ArchiveWriter::Duplicates::Allow);
        for (const auto& [name, data] : entries)
            writer.add(std::string_view(name), data);
        return writer.bytes();
    }
    void installArchive(const Entries& entries) { writeFile("data.bar", archiveOf(entries)); }
    void installArchiveBytes(const Bytes& archive) { writeFile("data.bar", archive); }

    static int traces() { return g_fileTraces; }

    tools::testing::TempFolder temp_;
    fs::path root_;
    std::optional<std::string> oldHome_;
};

} // namespace kelvra::test
