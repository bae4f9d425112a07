#pragma once
// Shared pieces of the pack and text-pack tests: the real string pool, packs served from memory
// through the reader's opener seam (which logs every open), streams that fail on purpose, and byte
// helpers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "classlib/io/ByteArrayInputStream.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "tests/classlib/io/FilesFixture.h"
#include "tests/runtime/support/SampleStringPool.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::test {

inline std::map<std::string, Bytes>& g_packFiles() {
    static std::map<std::string, Bytes> files;
    return files;
}
inline std::vector<std::string>& g_packOpens() {
    static std::vector<std::string> opens;
    return opens;
}
// After this many bytes of any file served, reads throw IOException; -1 never.
inline int32_t g_failAfter = -1;

inline std::string narrowName(String* s) {
    std::string out;
    for (int32_t i = 0; s && i < s->length(); ++i)
        out.push_back(char(s->chars()[i]));
    return out;
}

inline ByteArray* byteArray(const Bytes& bytes) {
    ByteArray* array = newByteArray(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = static_cast<int8_t>(bytes[i]);
    return array;
}

inline Bytes bytesOf(const Object* object) {
    auto* array = static_cast<const ByteArray*>(object);
    if (!array) return {};
    const auto* data = reinterpret_cast<const uint8_t*>(array->data());
    return Bytes(data, data + array->length());
}

// Serves its bytes, two at most per block read; after g_failAfter bytes every read throws IOException.
class MemoryPackStream : public java_io_InputStream {
  public:
    explicit MemoryPackStream(ByteArray* bytes) : m_bytes(bytes) {
        void* const fields[] = {&m_bytes};
        registerReferenceFields(this, fields, 1);
    }
    int32_t read() override {
        if (failing()) return 0;
        return m_pos < m_bytes->length() ? static_cast<uint8_t>((*m_bytes)[m_pos++]) : -1;
    }
    int32_t read(ByteArray* b, int32_t off, int32_t len) override {
        if (failing()) return 0;
        if (m_pos >= m_bytes->length()) return -1;
        int32_t n = std::min({len, 2, m_bytes->length() - m_pos});
        for (int32_t i = 0; i < n; ++i)
            (*b)[off + i] = (*m_bytes)[m_pos++];
        return n;
    }
    using java_io_InputStream::read;
    int32_t available() override { return m_bytes->length() - m_pos; }
    // The reader must never ask a pack stream to skip.
    int64_t skip(int64_t) override {
        ADD_FAILURE() << "a pack stream was asked to skip";
        return 0;
    }

  private:
    bool failing() {
        if (g_failAfter < 0 || m_pos < g_failAfter) return false;
        throwNew(Cls::java_io_IOException);
        return true;
    }
    ByteArray* m_bytes;
    int32_t m_pos = 0;
};

inline java_io_InputStream* openFromMemory(String* name) {
    std::string key = narrowName(name);
    g_packOpens().push_back(key);
    auto it = g_packFiles().find(key);
    if (it == g_packFiles().end()) return nullptr;
    return newObject<MemoryPackStream>(byteArray(it->second));
}

class PackFixture : public FilesFixture {
  protected:
    void afterSetUp() override {
        FilesFixture::afterSetUp();
        useRealPool();
        clearPackStatics();
        clearTextStatics();
        g_packFiles().clear();
        g_packOpens().clear();
        g_failAfter = -1;
        setPackStreamOpener(openFromMemory);
    }
    void TearDown() override {
        clearPackStatics();
        clearTextStatics();
        g_packFiles().clear();
        FilesFixture::TearDown();
    }

    void useRealPool() { installSampleStringPool(); }

    // Serves the files of a pack written by the builder; sub-files are separated by pool entry 61.
    void serve(const tools::PackWriter& writer, const std::string& name) {
        for (auto& file : writer.build(name, u"."))
            g_packFiles()[file.name] = file.data;
    }
    void serve(const std::string& name, const Bytes& bytes) { g_packFiles()[name] = bytes; }

    static size_t opens() { return g_packOpens().size(); }
    static std::vector<std::string> openLog() { return g_packOpens(); }
    void open(const char* name) { PackOpen(javaString(name)); }
};

// Little-endian helpers for hand-made packs.
inline void le16(Bytes& out, int v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void le32(Bytes& out, int64_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace kelvra::test
