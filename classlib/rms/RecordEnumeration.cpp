/*
 * Walks a record store's id list with a bare index, asking the store for the count and the id on
 * each step. The record methods read the bytes first and move the index afterwards through
 * nextRecordId or previousRecordId, so a read that throws leaves the cursor where it was. Range
 * errors are raised in one place, idAtIndex, and travel as a pending exception that callers test
 * before using the result.
 */
#include "classlib/rms/RecordEnumeration.h"

#include "classlib/lang/Integer.h"
#include "classlib/rms/RecordStore.h"
#include "classlib/util/Vector.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

using Enumeration = javax_microedition_rms_RecordEnumerationImpl;

Enumeration::javax_microedition_rms_RecordEnumerationImpl()
    : Object(Cls::javax_microedition_rms_RecordEnumerationImpl) {
    void* const fields[] = {&store};
    registerReferenceFields(this, fields, 1);
}

Enumeration* Enumeration::create(javax_microedition_rms_RecordStore* store) {
    Enumeration* enumeration = newObject<Enumeration>();
    if (!enumeration) return nullptr;
    enumeration->store = store;
    return enumeration;
}

void* Enumeration::getInterface(int32_t interfaceClassId) {
    if (interfaceClassId == classTable().idOf(Cls::javax_microedition_rms_RecordEnumeration))
        return static_cast<javax_microedition_rms_RecordEnumeration*>(this);
    return Object::getInterface(interfaceClassId);
}

int32_t Enumeration::numRecords() {
    if (!store) {
        reportNullPointer();
        return 0;
    }
    return store->getNumRecords();
}

int32_t Enumeration::idAtIndex() {
    const int32_t count = numRecords();
    // The second test protects the use of store below even if no exception is pending after the
    // null report.
    if (exceptionPending(0) || !store) return 0;
    if (index < 0 || index >= count) {
        String* message = StringLiteralPool(pool::kEmpty);
        String* decimal = String::valueOf(index);
        throwNew(Cls::javax_microedition_rms_InvalidRecordIDException,
                 message && decimal ? message->concat(decimal) : decimal);
        return 0;
    }
    // The store's list holds boxed Integers only, which this cast depends on.
    return static_cast<java_lang_Integer*>(store->ids->elementAt(index))->intValue();
}

ByteArray* Enumeration::nextRecord() {
    const int32_t count = numRecords();
    if (exceptionPending(0)) return nullptr;
    if (index >= count) {
        idAtIndex(); // throws with the index in its message
        return nullptr;
    }
    const int32_t id = idAtIndex();
    if (exceptionPending(0)) return nullptr;
    ByteArray* record = store->getRecord(id);
    if (exceptionPending(0)) return nullptr;
    // With ids 1, 2, 5 and index 2, the call returns record 5 and leaves index 3; the next call
    // throws with 3 in its message.
    nextRecordId();
    return record;
}

int32_t Enumeration::nextRecordId() {
    const int32_t id = idAtIndex();
    if (exceptionPending(0)) return 0;
    ++index;
    return id;
}

ByteArray* Enumeration::previousRecord() {
    if (index < 0) {
        idAtIndex();
        return nullptr;
    }
    const int32_t id = idAtIndex();
    if (exceptionPending(0)) return nullptr;
    ByteArray* record = store->getRecord(id);
    if (exceptionPending(0)) return nullptr;
    previousRecordId();
    return record;
}

int32_t Enumeration::previousRecordId() {
    const int32_t id = idAtIndex();
    if (exceptionPending(0)) return 0;
    // From index 0 this answers the first id and leaves -1, where a further step back throws.
    --index;
    return id;
}

int32_t Enumeration::hasNextElement() {
    const int32_t count = numRecords();
    return index < count ? 1 : 0;
}

int32_t Enumeration::hasPreviousElement() {
    return index > 0 ? 1 : 0;
}

} // namespace kelvra
