#pragma once
// Shared pieces of the stream tests: a fixture with a small string pool and a count of diagnostics,
// byte helpers, and test streams that fail on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/InputStream.h"
#include "classlib/io/OutputStream.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {

using Bytes = std::vector<uint8_t>;

inline int g_streamTraces = 0;

// Fresh pools, a string pool holding the true/false texts, no pending exception, and every stack
// trace counted (each null check and bad-length report prints one).
class StreamFixture : public RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        clearPendingException();
        g_streamTraces = 0;
        runtimeHooks().printStackTrace = [] { ++g_streamTraces; };
        ObjectArray* strings = newObjectArray(nullptr, pool::kFalse + 1);
        for (int32_t i = 0; i < strings->length(); ++i)
            (*strings)[i] = String::initFromCString("literal");
        (*strings)[pool::kTrue] = String::initFromCString("true");
        (*strings)[pool::kFalse] = String::initFromCString("false");
        setStringPool(strings);
    }
    void TearDown() override {
        clearPendingException();
        setStringPool(nullptr);
        monitorTable().reset();
        RuntimeFixture::TearDown();
    }

    static int traces() { return g_streamTraces; }
};

inline ByteArray* byteArray(const Bytes& bytes) {
    ByteArray* array = newByteArray(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = static_cast<int8_t>(bytes[i]);
    return array;
}

inline Bytes bytesOf(const ByteArray* array, int32_t count = -1) {
    if (!array) return {};
    if (count < 0) count = array->length();
    const auto* data = reinterpret_cast<const uint8_t*>(array->data());
    return Bytes(data, data + count);
}

inline Bytes bytesOf(const java_io_ByteArrayOutputStream* stream) {
    return bytesOf(stream->buf, stream->count);
}

inline Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline String* javaString(const std::u16string& text) {
    return String::initFromUnits(text.data(), 0, static_cast<int32_t>(text.size()));
}

inline std::u16string units(const String* s) {
    return s ? std::u16string(s->chars(), static_cast<size_t>(s->length())) : u"<null>";
}

// Whether an exception of exactly this class is pending.
inline bool pending(Cls cls) {
    java_lang_Throwable* exception = pendingException();
    return exception && exception->classId() == classTable().idOf(cls);
}

inline bool nothingPending() {
    return pendingException() == nullptr;
}

// An output stream whose every operation throws an exception of the given class.
class FailingOutputStream : public java_io_OutputStream {
  public:
    explicit FailingOutputStream(Cls failure) : m_failure(failure) {}
    static FailingOutputStream* create(Cls failure = Cls::java_io_IOException) {
        return newObject<FailingOutputStream>(failure);
    }
    void close() override { fail(); }
    void flush() override { fail(); }
    void write(int32_t) override { fail(); }
    void write(ByteArray*, int32_t, int32_t) override { fail(); }
    void write(ByteArray*) override { fail(); }

    int32_t calls = 0;

  private:
    void fail() {
        ++calls;
        throwNew(m_failure);
    }
    Cls m_failure;
};

// An input stream that hands out its bytes one per call, even to block reads, and answers block
// reads at the end with 0 as a file stream does. With a failure class set, every read throws it.
class TrickleInputStream : public java_io_InputStream {
  public:
    TrickleInputStream(ByteArray* bytes, Cls failure) : m_bytes(bytes), m_failure(failure) {
        void* const fields[] = {&m_bytes};
        registerReferenceFields(this, fields, 1);
    }
    static TrickleInputStream* create(const Bytes& bytes, Cls failure = Cls::None) {
        return newObject<TrickleInputStream>(byteArray(bytes), failure);
    }
    int32_t read() override {
        if (failed()) return 0;
        return m_pos < m_bytes->length() ? static_cast<uint8_t>((*m_bytes)[m_pos++]) : -1;
    }
    int32_t read(ByteArray* b, int32_t off, int32_t len) override {
        if (failed()) return 0;
        if (len < 1 || m_pos >= m_bytes->length()) return 0;
        (*b)[off] = (*m_bytes)[m_pos++];
        return 1;
    }
    using java_io_InputStream::read;
    // Skips nothing, so callers must notice a skip that does not move.
    int64_t skip(int64_t) override { return 0; }

  private:
    bool failed() {
        if (m_failure == Cls::None) return false;
        throwNew(m_failure);
        return true;
    }
    ByteArray* m_bytes;
    int32_t m_pos = 0;
    Cls m_failure;
};

} // namespace kelvra::test
