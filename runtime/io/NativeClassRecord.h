#pragma once
// Class records for native objects that carry a class id of the class table which is not their own
// (the connection objects carry Object's id 0) yet hold references the collector must follow. Giving
// such an id reference fields would give them to every object of that class; instead each kind of
// native object has its own record here, outside the class table, whose ids and records stay as they
// are.
//
// The record lists its live objects. While an object is listed, the collector treats its reference
// fields as roots, so what they hold stays alive as long as the object is not destroyed; the object
// leaves the list in its destroy (and the targets become collectable at the next collection).
#include <cstdint>
#include <mutex>
#include <vector>

#include "runtime/vm/ClassTable.h"

namespace kelvra {

class Object;

class NativeClassRecord {
  public:
    // name is kept, not copied.
    explicit NativeClassRecord(const char* name);
    NativeClassRecord(const NativeClassRecord&) = delete;
    NativeClassRecord& operator=(const NativeClassRecord&) = delete;

    // The record: its name, the class id its objects carry (Object's) and, once registered, the
    // byte offsets of their reference fields.
    const Class& record() const { return m_record; }

    // Lists the object and records its reference fields (the first registration sets the offsets;
    // every object of the kind has the same layout). Call before the fields are first assigned.
    void add(Object* object, void* const* fieldAddresses, int32_t count);
    // Takes the object off the list; called from its destroy.
    void remove(Object* object);
    int32_t liveCount();

  private:
    friend struct NativeClassRecords;

    Class m_record;
    std::vector<int32_t> m_offsets;
    std::mutex m_lock;
    std::vector<Object*> m_live;
};

} // namespace kelvra
