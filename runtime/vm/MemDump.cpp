// The "memdump.dat" debugging aid: the object heap and both pools' free lists, as a tool on the
// desktop reads them. Counts are big-endian (a data output stream wrote them); records are
// little-endian 32-bit words (copied from memory). Addresses are written as 32-bit offsets into their
// pool, 0xFFFFFFFF for memory outside both pools, so the dump reads the same on a 64-bit host.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/Files.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra {

namespace {

constexpr uint32_t kOutsidePools = 0xFFFFFFFF;

// Collects the whole dump in memory; the output file is opened only once everything has been
// gathered.
class DumpWriter {
  public:
    void byte(uint8_t value) { m_bytes.push_back(value); }
    // 0x01020304 goes out as 01 02 03 04 here, and as 04 03 02 01 from word().
    void bigEndian32(uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            byte(static_cast<uint8_t>(value >> shift));
    }
    void bigEndian16(uint16_t value) {
        byte(static_cast<uint8_t>(value >> 8));
        byte(static_cast<uint8_t>(value));
    }
    void word(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            byte(static_cast<uint8_t>(value >> shift));
    }
    void text(const char* text, size_t length) { m_bytes.insert(m_bytes.end(), text, text + length); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

  private:
    std::vector<uint8_t> m_bytes;
};

// The answer does not tell which pool matched, so equal offsets can mean different places; a
// reader has to know the pool from the field's position.
uint32_t offsetInPools(const void* address) {
    const MemoryManagers& managers = memoryManagers();
    for (const VirtualMemoryManager* pool : {managers.objectPool, managers.dataPool}) {
        if (pool && pool->contains(address))
            return static_cast<uint32_t>(static_cast<const char*>(address) -
                                         static_cast<const char*>(pool->base()));
    }
    return kOutsidePools;
}

// The length is in bytes, and a null address means the object has no such data.
struct DataBlock {
    const void* address = nullptr;
    int64_t length = 0;
};

// The text or elements an object holds elsewhere: Strings, StringBuffers and every kind of array.
DataBlock dataOf(Object* object) {
    const Cls cls = classTable().clsOf(object->classId());
    if (cls == Cls::String) {
        auto* string = static_cast<String*>(object);
        // Characters take two bytes each, so a string of length 5 gives 10.
        return {string->chars(), 2 * int64_t{string->length()}};
    }
    if (cls == Cls::StringBuffer) {
        auto* buffer = static_cast<StringBuffer*>(object);
        return {buffer->m_buffer, 2 * int64_t{buffer->m_length}};
    }
    // Relies on the array classes being contiguous in Cls; one declared outside this range would
    // be dumped as having no data.
    if (cls >= Cls::ObjectArray && cls <= Cls::DoubleArray) {
        auto* array = static_cast<Array*>(object);
        return {array->m_data, int64_t{array->m_length} * array->elementSize()};
    }
    return {};
}

void writeFreeList(DumpWriter& out, VirtualMemoryManager* pool) {
    if (!pool) {
        // A missing pool still writes its count, so the fields after it stay where a reader
        // expects them.
        out.bigEndian32(0);
        return;
    }
    std::lock_guard lock(pool->mutex());
    // Gathered first because the count precedes the entries. Each address is moved past the block
    // header: with a 16-byte header, a block at offset 64 is listed as 80.
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    const size_t header = pool->headerSize();
    pool->forEachFreeBlock([&](void* block, size_t size) {
        blocks.emplace_back(offsetInPools(static_cast<char*>(block)) + static_cast<uint32_t>(header),
                            static_cast<uint32_t>(size));
    });
    out.bigEndian32(static_cast<uint32_t>(blocks.size()));
    for (const auto& [address, size] : blocks) {
        out.word(address);
        out.word(size);
    }
}

} // namespace

bool ObjectManager::MemDump(const char* path) {
    DumpWriter out;
    // Held until the function returns, so the registered objects stay the same set from count to
    // last record. The pool mutexes are taken inside it, which fixes the lock order.
    std::lock_guard lock(m_registrationLock);
    out.byte(1);
    out.byte(0);
    out.byte(0);
    out.byte(0);

    ClassTable& table = classTable();
    out.bigEndian32(static_cast<uint32_t>(table.count()));
    for (int32_t id = 0; id < table.count(); ++id) {
        const Class* record = table.classById(id);
        // Class ids are not written: a name's position is its id, so a class without a record or
        // name still gets an empty entry.
        const char* name = record && record->name ? record->name : "";
        // The length prefix has 16 bits, so a longer name is cut to 65535 bytes to keep prefix and
        // text in step.
        const size_t length = std::min<size_t>(std::strlen(name), 0xFFFF);
        out.bigEndian16(static_cast<uint16_t>(length));
        out.text(name, length);
    }

    VirtualMemoryManager* dataPool = memoryManagers().dataPool;
    out.bigEndian32(static_cast<uint32_t>(m_objects.size()));
    for (Object* object : m_objects) {
        out.word(static_cast<uint32_t>(object->classId()) & 0xFFFF);
        out.word(offsetInPools(object));
        out.word(static_cast<uint32_t>(payloadSizeOf(object) + pool::kObjectHeaderSize));
        out.word(0);
        const DataBlock data = dataOf(object);
        // This flag decides the record's length: five words when it is 0, eight when it is 1.
        out.word(data.address ? 1 : 0);
        if (!data.address) continue;
        out.word(offsetInPools(data.address));
        const size_t payload = dataPool ? dataPool->payloadSize(data.address) : 0;
        // A payload size of 0, or no data pool, is written as an unknown block size; the data
        // length still follows.
        out.word(payload ? static_cast<uint32_t>(payload + dataPool->headerSize()) : 0xFFFFFFFF);
        out.word(static_cast<uint32_t>(data.length));
    }

    // The lists carry no pool name, so their order, object pool then data pool, is part of the
    // format.
    writeFreeList(out, memoryManagers().objectPool);
    writeFreeList(out, dataPool);

    std::unique_ptr<FILE, int (*)(FILE*)> file(host::openFile(path, host::FileMode::Create), std::fclose);
    if (!file) return false;
    const auto& bytes = out.bytes();
    if (!host::writeFile(file.get(), bytes.data(), bytes.size())) return false;
    // Flushed explicitly because the result of fclose is lost in the deleter, and buffered bytes
    // may fail to reach the file only now.
    return std::fflush(file.get()) == 0;
}

} // namespace kelvra
