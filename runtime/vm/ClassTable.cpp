#include "runtime/vm/ClassTable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/lang/StringCText.h"
#include "runtime/vm/ArgumentChecks.h"
#include "runtime/vm/Object.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

ClassTable::ClassTable(const ClassLayout& layout) : m_layout(layout) {
    m_ids.fill(-1);
    m_records.resize(layout.entries.size());
    for (size_t i = 0; i < layout.entries.size(); ++i)
        m_ids[static_cast<int>(layout.entries[i].cls)] = int32_t(i);
    for (size_t i = 0; i < layout.entries.size(); ++i) {
        const ClassLayoutEntry& entry = layout.entries[i];
        Class& record = m_records[i];
        record.name = clsName(entry.cls);
        record.classId = static_cast<uint32_t>(i);
        record.superId = entry.super == Cls::None
                             ? header::kFreedClassId
                             : static_cast<uint32_t>(m_ids[static_cast<int>(entry.super)]);
    }
}

ClassTable::~ClassTable() {
    freeReferenceFieldTables();
}

Class* ClassTable::classById(int32_t id) {
    // Record n describes id n, so the scan the device made reduces to a bounds check.
    if (id < 0 || id >= count()) return nullptr;
    return &m_records[static_cast<size_t>(id)];
}

Class* ClassTable::classOf(const Object* object) {
    return classById(object->classId());
}

Cls ClassTable::clsOf(int32_t id) const {
    if (id < 0 || id >= count()) return Cls::None;
    return m_layout.entries[static_cast<size_t>(id)].cls;
}

Class* ClassTable::forName(std::string_view text) {
    std::string name(text);
    for (char& c : name)
        if (c == '.') c = '_';
    for (Class& record : m_records)
        if (name == record.name) return &record;
    return nullptr;
}

void ClassTable::registerReferenceFields(Object* object, void* const* fieldAddresses, int32_t count) {
    Class* record = classOf(object);
    if (!record) return;
    // Every object of the class comes here: once its table is published, nothing more to do. The
    // acquire pairs with the release below, so a table seen here is complete.
    if (std::atomic_ref<int32_t*>(record->refOffsets).load(std::memory_order_acquire)) return;
    // Two threads may build the first objects of a class at once; one table is kept. The table comes
    // from the process heap, so holding the lock cannot start a collection.
    std::lock_guard<std::mutex> guard(m_registrationLock);
    if (record->refOffsets) return;
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    // An empty table still counts as registered, so it is allocated with at least one entry.
    auto* offsets = static_cast<int32_t*>(calloc(n ? n : 1, sizeof(int32_t)));
    if (!offsets) return;
    auto base = reinterpret_cast<uintptr_t>(object);
    for (size_t i = 0; i < n; ++i)
        offsets[i] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(fieldAddresses[i]) - base);
    record->refCount = static_cast<int32_t>(n);
    std::atomic_ref<int32_t*>(record->refOffsets).store(offsets, std::memory_order_release);
}

void ClassTable::freeReferenceFieldTables() {
    for (Class& record : m_records) {
        free(record.refOffsets);
        record.refOffsets = nullptr;
        record.refCount = 0;
    }
}

namespace {
std::unique_ptr<ClassTable>& currentTable() {
    static std::unique_ptr<ClassTable> table;
    return table;
}
} // namespace

namespace detail {
ClassTable* g_classTable = nullptr;

ClassTable& makeClassTable() {
    auto& table = currentTable();
    if (!table) table = std::make_unique<ClassTable>(vgaClassLayout());
    g_classTable = table.get();
    return *table;
}
} // namespace detail

void installClassTable(const ClassLayout& layout) {
    currentTable() = std::make_unique<ClassTable>(layout);
    detail::g_classTable = currentTable().get();
}

int32_t isSubclassOf(const Class* a, const Class* b) {
    if (!a || !b) return 0;
    ClassTable& table = classTable();
    while (a) {
        if (a->classId == b->classId) return 1;
        if (a->superId == header::kFreedClassId) return 0;
        const Class* super = table.classById(static_cast<int32_t>(a->superId));
        // A chain that names a missing record ends there.
        if (!super) reportCheck("superClass not found");
        a = super;
    }
    return 0;
}

int32_t instanceOf(Object* object, int32_t classId) {
    if (!object) return 0;
    if (object->getInterface(classId)) return 1;
    ClassTable& table = classTable();
    return isSubclassOf(table.classOf(object), table.classById(classId));
}

int32_t instanceOf(Object* object, Cls cls) {
    return instanceOf(object, classTable().idOf(cls));
}

int32_t Class_isInstance(const Class* record, Object* object) {
    return record ? instanceOf(object, static_cast<int32_t>(record->classId)) : 0;
}

void registerReferenceFieldsOf(Cls owner, Object* object, void* const* fieldAddresses, int32_t count) {
    if (object->classId() == classTable().idOf(owner)) registerReferenceFields(object, fieldAddresses, count);
}

Class* Class_forName(String* name) {
    if (!name) return nullptr;
    std::string text = toCText(name);
    return classTable().forName(text);
}

String* Class_getName(const Class* record) {
    return record ? newStringFromBytes(record->name) : nullptr;
}

} // namespace kelvra
