#pragma once
// The root of the class model. Every object is a C++ object built in zeroed pool memory: word 0 is
// the compiler's table pointer, then the 32-bit header word, then the fields. Fields keep default
// initialisers of zero, so a constructor never depends on the pool's zeroing.
#include <cstdint>

#include "runtime/vm/ClassId.h"

namespace kelvra {

class String;

namespace header {
constexpr uint32_t kClassIdMask = 0x0000FFFF;
constexpr uint32_t kCollectableShift = 16;
constexpr uint32_t kCollectableMask = 0x00FF0000;
constexpr uint32_t kMarkShift = 24;
constexpr uint32_t kMarkMask = 0x0F000000;
// Set once the object has had a monitor; only such objects are looked up in the monitor table.
constexpr uint32_t kHasMonitor = 0x10000000;
// Written into a freed object, and the class table's "no superclass".
constexpr uint32_t kFreedClassId = 0xFEEE;
// A fresh object: collectable 1, mark 1. The collector keeps its marks in a bitmap of its own and
// leaves the nibble as written here.
constexpr uint32_t fresh(uint32_t classId) {
    return (1u << kMarkShift) | (1u << kCollectableShift) | (classId & kClassIdMask);
}
} // namespace header

class Object {
  public:
    // The header constructor: writes the class id of this program's table for cls.
    explicit Object(Cls cls);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The six operations every table begins with, in this order.
    virtual void destroy();
    virtual int32_t equals(Object* other);
    virtual Object* clone();
    virtual String* toString();
    virtual int32_t hashCode();
    virtual void* getInterface(int32_t interfaceClassId);

    uint32_t headerWord() const { return m_header; }
    // Lookups read the id as signed 16-bit.
    int32_t classId() const { return static_cast<int16_t>(m_header & header::kClassIdMask); }
    bool isCollectable() const { return (m_header & header::kCollectableMask) != 0; }
    void setCollectable(bool collectable);
    uint32_t markNibble() const { return (m_header & header::kMarkMask) >> header::kMarkShift; }
    void setMarkNibble(uint32_t mark);
    void setClassId(uint32_t classId);
    // Any thread may set the monitor bit at any time, so these two go through atomic operations.
    bool hasMonitor() const;
    void markHasMonitor();

  protected:
    // Objects are never deleted: the collector runs destroy() and returns the memory to its pool.
    ~Object() = default;

  private:
    uint32_t m_header = 0;
};

// The address an object answers for identity and hashing.
inline uintptr_t addressOf(const Object* object) {
    return reinterpret_cast<uintptr_t>(object);
}

} // namespace kelvra
