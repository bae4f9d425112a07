#pragma once
// The running program's class records and the type tests built on them.
#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "runtime/vm/ClassLayout.h"

namespace kelvra {

class Object;
class String;

// One record per class id. Translated code receives pointers to these as Class objects.
struct Class {
    uint32_t reserved[2] = {0, 0};
    const char* name = nullptr;
    uint32_t classId = 0;
    uint32_t superId = 0; // 0xFEEE for Object
    // Byte offsets of the reference fields, once registered: published last, with release order.
    int32_t* refOffsets = nullptr;
    int32_t refCount = 0;
};

class ClassTable {
  public:
    explicit ClassTable(const ClassLayout& layout);
    ~ClassTable();
    ClassTable(const ClassTable&) = delete;
    ClassTable& operator=(const ClassTable&) = delete;

    int32_t count() const { return static_cast<int32_t>(m_records.size()); }
    const ClassLayout& layout() const { return m_layout; }

    // The record describing an id, or null (0xFEEE, negative or past the end).
    Class* classById(int32_t id);
    // The record of an object's class id, read as signed 16-bit.
    Class* classOf(const Object* object);
    // The first record whose name equals the text with every '.' turned into '_'; null for none.
    Class* forName(std::string_view text);

    // This program's id for a class, or -1 when the program has no such class.
    int32_t idOf(Cls cls) const { return m_ids[static_cast<int>(cls)]; }
    Cls clsOf(int32_t id) const;

    // Records where an object's reference fields lie; the first registration for a class wins.
    void registerReferenceFields(Object* object, void* const* fieldAddresses, int32_t count);
    void freeReferenceFieldTables();

  private:
    const ClassLayout& m_layout;
    std::vector<Class> m_records;
    std::array<int32_t, kClsCount> m_ids;
    std::mutex m_registrationLock;
};

namespace detail {
extern ClassTable* g_classTable;
ClassTable& makeClassTable();
} // namespace detail

// The table of the running program (see Variant.h); built when the program is chosen. Inline: every
// image drawn asks it for the pixel array's class.
inline ClassTable& classTable() {
    if (ClassTable* table = detail::g_classTable) return *table;
    return detail::makeClassTable();
}
void installClassTable(const ClassLayout& layout);

// 1 when b is a or lies on a's superclass chain.
int32_t isSubclassOf(const Class* a, const Class* b);
// 0 for null; 1 when the object answers the id as an interface or its class is a subclass of it.
int32_t instanceOf(Object* object, int32_t classId);
int32_t instanceOf(Object* object, Cls cls);
int32_t Class_isInstance(const Class* record, Object* object);
// The record named by a String ('.' read as '_'); null for null, an empty or an unknown name.
Class* Class_forName(String* name);
// A new String of the record's name (underscores kept).
String* Class_getName(const Class* record);

inline void registerReferenceFields(Object* object, void* const* fieldAddresses, int32_t count) {
    classTable().registerReferenceFields(object, fieldAddresses, count);
}

// For a constructor that subclasses run too: registers only when the object is of class owner
// itself. The first registration of a class wins, so a subclass that adds reference fields registers
// its complete list (the base's fields included) in its own constructor.
void registerReferenceFieldsOf(Cls owner, Object* object, void* const* fieldAddresses, int32_t count);

} // namespace kelvra
