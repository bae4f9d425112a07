#pragma once
// javax.microedition.rms.RecordEnumeration and its one implementation, RecordEnumerationImpl: a plain
// index cursor over a store's id list. No filter, no order but the list's, and no following of later
// changes; the store's list is read afresh by each operation.
//
// The cursor is an index, not a position between records: nextRecordId answers the id at the index and
// then moves up, previousRecordId answers the id at the index and then moves down. Reading the id at an
// index outside the list throws InvalidRecordIDException with the empty pooled text followed by the
// index in decimal.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class javax_microedition_rms_RecordStore;

// The interface, in its table order. Objects that implement it answer getInterface with this
// sub-object; callers reach it through asRecordEnumeration.
class javax_microedition_rms_RecordEnumeration {
  public:
    virtual int32_t numRecords() = 0;
    virtual ByteArray* nextRecord() = 0;
    virtual int32_t nextRecordId() = 0;
    virtual ByteArray* previousRecord() = 0;
    virtual int32_t previousRecordId() = 0;
    virtual int32_t hasNextElement() = 0;
    virtual int32_t hasPreviousElement() = 0;
    virtual void reset() = 0;
    virtual void rebuild() = 0;
    virtual void keepUpdated(bool keepUpdated) = 0;
    virtual int32_t isKeptUpdated() = 0;
    virtual void destroy() = 0;

  protected:
    ~javax_microedition_rms_RecordEnumeration() = default;
};

// The object's RecordEnumeration sub-object; null for null or an object that does not implement it.
inline javax_microedition_rms_RecordEnumeration* asRecordEnumeration(Object* object) {
    if (!object) return nullptr;
    return static_cast<javax_microedition_rms_RecordEnumeration*>(
        object->getInterface(classTable().idOf(Cls::javax_microedition_rms_RecordEnumeration)));
}

// Object and the interface both have a destroy. This base answers the interface's one (which releases
// nothing), so the collector's destroy stays Object's.
class RecordEnumerationDestroy : public javax_microedition_rms_RecordEnumeration {
  public:
    void destroy() final {}

  protected:
    ~RecordEnumerationDestroy() = default;
};

class javax_microedition_rms_RecordEnumerationImpl : public Object, public RecordEnumerationDestroy {
  public:
    // The header constructor: no store, index 0; registers the store field with the collector.
    javax_microedition_rms_RecordEnumerationImpl();
    // A new enumeration over the store at index 0; null when the object pool is full.
    static javax_microedition_rms_RecordEnumerationImpl* create(javax_microedition_rms_RecordStore* store);

    void* getInterface(int32_t interfaceClassId) override;

    // The size of the store's id list (0 and a null report without a store).
    int32_t numRecords() override;
    // At or past the end: InvalidRecordIDException. Else the record at the index, then index + 1.
    ByteArray* nextRecord() override;
    int32_t nextRecordId() override;
    // Below 0: InvalidRecordIDException. Else the record at the index, then index - 1.
    ByteArray* previousRecord() override;
    int32_t previousRecordId() override;
    int32_t hasNextElement() override;
    int32_t hasPreviousElement() override;
    void reset() override { index = 0; }
    void rebuild() override {}
    void keepUpdated(bool) override {}
    int32_t isKeptUpdated() override { return 0; }

    int32_t index = 0;
    javax_microedition_rms_RecordStore* store = nullptr;

  private:
    // The id at the index, or 0 with InvalidRecordIDException pending.
    int32_t idAtIndex();
};

} // namespace kelvra
