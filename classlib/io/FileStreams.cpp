/*
 * Moves bytes between C runtime files and managed byte arrays. A stream owns its handle from
 * construction until close or destroy; close sets m_file to null, and the file operations test for
 * that before they touch the handle. Block transfers go piecewise through a stack buffer, so that
 * the file call can run in a safe region, while single bytes go directly to the C library. The
 * size is measured at construction and the position is asked for anew, and available() is the
 * difference of the two.
 */
#include "classlib/io/FileStreams.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "classlib/io/StreamChecks.h"
#include "runtime/platform/DeviceFiles.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/SafeRegion.h"

namespace kelvra {

namespace {

// Block transfers go through a buffer on the stack: the file call runs in a safe region, where a
// collection may move the array's element block, so the array is touched only outside it.
constexpr size_t kTransferChunk = 4096;

// ftell gives -1 on failure, which becomes 0 here, so sizes and positions kept by the streams are
// never negative.
int32_t clampToInt32(long value) {
    if (value < 0) return 0;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

} // namespace

// ---- FileInputStreamImpl ----

FileInputStreamImpl::FileInputStreamImpl() : java_io_InputStream(Cls::java_io_InputStream) {}

FileInputStreamImpl::FileInputStreamImpl(std::FILE* file) : java_io_InputStream(Cls::java_io_InputStream) {
    m_file = file;
    if (!file) return;
    // The size is taken once: a file that grows later still reports the size it had here.
    std::fseek(file, 0, SEEK_END);
    m_size = clampToInt32(std::ftell(file));
    // Measuring left the position at the end; without this step the first read would find no
    // bytes.
    std::fseek(file, 0, SEEK_SET);
}

FileInputStreamImpl* FileInputStreamImpl::create(std::FILE* file) {
    FileInputStreamImpl* stream = newObject<FileInputStreamImpl>(file);
    // Without a stream object nobody else would close the file. The caller gives up the handle in
    // both cases and must not close it.
    if (!stream && file) std::fclose(file);
    return stream;
}

void FileInputStreamImpl::destroy() {
    // The file is closed before the base class gives up the object. Since close accepts a stream
    // that is already closed, an earlier close by the program does no harm.
    close();
    java_io_InputStream::destroy();
}

int32_t FileInputStreamImpl::position() const {
    return m_file ? clampToInt32(std::ftell(m_file)) : 0;
}

int32_t FileInputStreamImpl::read(ByteArray* b, int32_t off, int32_t len) {
    // This test comes before the null check, so a null array with a length of 0 gives 0 and
    // reports nothing.
    if (len < 1) return 0;
    if (!io::checkNotNull(b)) return 0;
    if (!io::checkRange(b, off, len)) return 0;
    std::FILE* file = m_file;
    if (!file) return 0;
    int32_t total = 0;
    char chunk[kTransferChunk];
    // A read of 10000 bytes takes rounds of 4096, 4096 and 1808.
    while (total < len) {
        size_t want = std::min<size_t>(kTransferChunk, static_cast<size_t>(len - total));
        size_t got;
        {
            SafeRegion blocking;
            got = std::fread(chunk, 1, want, file);
        }
        // b->data() is asked for again in each round, because a collection during the read may
        // have moved the elements. A pointer kept across the safe region could be stale.
        std::memcpy(b->data() + off + total, chunk, got);
        total += static_cast<int32_t>(got);
        // fread gives less than asked for only at the end of the file or on an error, and both end
        // the read with the bytes gathered so far.
        if (got < want) break;
    }
    return total;
}

int32_t FileInputStreamImpl::read(ByteArray* b) {
    if (!io::checkNotNull(b)) return 0;
    return read(b, 0, b->length());
}

int32_t FileInputStreamImpl::read() {
    if (!m_file) return -1;
    int c = std::fgetc(m_file);
    return c == EOF ? -1 : c;
}

int64_t FileInputStreamImpl::skip(int64_t n) {
    if (n <= 0) return n;
    if (m_file) std::fseek(m_file, static_cast<int32_t>(static_cast<uint32_t>(n)), SEEK_CUR);
    return n;
}

int32_t FileInputStreamImpl::available() {
    if (!m_file) return 0;
    // With a 100-byte file, a skip of 150 gives -50 here, which readAllBytes treats as the end
    // since it stops at 0 or below.
    return static_cast<int32_t>(int64_t{m_size} - position());
}

void FileInputStreamImpl::close() {
    if (!m_file) return;
    std::fclose(m_file);
    m_file = nullptr;
}

void FileInputStreamImpl::mark(int32_t) {
    m_mark = position();
}

void FileInputStreamImpl::reset() {
    if (m_file) std::fseek(m_file, m_mark, SEEK_SET);
}

// ---- FileOutputStreamImpl ----

FileOutputStreamImpl::FileOutputStreamImpl() : java_io_OutputStream(Cls::java_io_OutputStream) {}

FileOutputStreamImpl::FileOutputStreamImpl(std::FILE* file)
    : java_io_OutputStream(Cls::java_io_OutputStream) {
    m_file = file;
}

FileOutputStreamImpl* FileOutputStreamImpl::create(std::FILE* file) {
    FileOutputStreamImpl* stream = newObject<FileOutputStreamImpl>(file);
    // As with the input stream, the handle is closed here when no object could take it over.
    if (!stream && file) std::fclose(file);
    return stream;
}

void FileOutputStreamImpl::destroy() {
    close();
    java_io_OutputStream::destroy();
}

void FileOutputStreamImpl::close() {
    if (!m_file) return;
    std::fclose(m_file);
    m_file = nullptr;
}

void FileOutputStreamImpl::write(int32_t b) {
    if (m_file) std::fputc(b & 0xFF, m_file);
}

void FileOutputStreamImpl::write(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(b)) return;
    if (!io::checkRange(b, off, len)) return;
    std::FILE* file = m_file;
    if (!file) return;
    char chunk[kTransferChunk];
    for (int32_t done = 0; done < len;) {
        size_t n = std::min<size_t>(kTransferChunk, static_cast<size_t>(len - done));
        // The bytes are copied out before the safe region starts, and the element address is
        // fetched anew in each round. A write of 5000 bytes goes out as 4096 and 904.
        std::memcpy(chunk, b->data() + off + done, n);
        {
            SafeRegion blocking;
            std::fwrite(chunk, 1, n, file);
        }
        done += static_cast<int32_t>(n);
    }
}

void FileOutputStreamImpl::write(ByteArray* b) {
    if (!io::checkNotNull(b)) return;
    write(b, 0, b->length());
}

bool FileOutputStreamImpl::syncToDisk() {
    std::FILE* file = m_file;
    if (!file) return false;
    // Waiting for the disk can take long; the call uses just the C handle, so a collection may run
    // meanwhile.
    SafeRegion blocking;
    return syncDeviceFile(file);
}

} // namespace kelvra
