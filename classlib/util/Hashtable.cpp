/*
 * Stores key and value pairs in chains hung from a bucket array, and lists them through
 * enumerators. get, containsKey, put and remove hash the key and let find search its one bucket;
 * put alone calls rehash. Enumerators hold the array itself, not a copy, so clear and remove show
 * through to one already running, while a growth leaves it on the old array.
 */
#include "classlib/util/Hashtable.h"

#include <limits>

#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// A new bucket array, or null when either the object or its element block is missing.
ObjectArray* newBuckets(int32_t length) {
    ObjectArray* array = newObjectArray(nullptr, length);
    // An array without its element block would pass a null test and then fail at the first bucket
    // access.
    if (array && length > 0 && !array->m_data) return nullptr;
    return array;
}

int32_t thresholdFor(int32_t buckets) {
    // The product is taken in 64 bits, since more than 28633115 buckets would overflow 32.
    // Division rounds down: 11 buckets give 8, 3 give 2, 1 gives 0.
    return static_cast<int32_t>(int64_t{buckets} * java_util_Hashtable::kLoadFactorPercent / 100);
}

} // namespace

// ---- Entry ----

java_util_HashtableEntry::java_util_HashtableEntry(int32_t hash, Object* key, Object* value,
                                                   java_util_HashtableEntry* next)
    : Object(Cls::java_util_HashtableEntry), hash(hash), key(key), value(value), next(next) {
    void* const fields[] = {&this->key, &this->value, &this->next};
    registerReferenceFields(this, fields, 3);
}

// ---- Hashtable ----

java_util_Hashtable::java_util_Hashtable() : Object(Cls::java_util_Hashtable) {
    void* const fields[] = {&table};
    registerReferenceFields(this, fields, 1);
}

java_util_Hashtable* java_util_Hashtable::create() {
    return create(kDefaultCapacity);
}

java_util_Hashtable* java_util_Hashtable::create(int32_t initialCapacity) {
    java_util_Hashtable* hashtable = newObject<java_util_Hashtable>();
    if (!hashtable) return nullptr;
    hashtable->init(initialCapacity);
    if (exceptionPending(0)) return nullptr;
    return hashtable;
}

void java_util_Hashtable::init(int32_t initialCapacity) {
    if (initialCapacity < 0) {
        throwNew(Cls::java_lang_IllegalArgumentException);
        return;
    }
    // One bucket has threshold 0, so the first put on such a table grows it to 3 buckets before
    // storing.
    if (initialCapacity == 0) initialCapacity = 1;
    table = newBuckets(initialCapacity);
    count = 0;
    threshold = thresholdFor(initialCapacity);
}

int32_t java_util_Hashtable::size() {
    return count;
}

int32_t java_util_Hashtable::isEmpty() {
    return count == 0 ? 1 : 0;
}

java_util_HashtableEntry* java_util_Hashtable::find(Object* key, int32_t hash,
                                                    java_util_HashtableEntry** predecessor) {
    java_util_HashtableEntry* previous = nullptr;
    if (table && table->m_length > 0) {
        for (java_util_HashtableEntry* e = bucket(indexFor(hash)); e; previous = e, e = e->next) {
            // Comparing hashes first spares the equals call for keys that merely share a bucket:
            // with 11 buckets, hashes 1 and 12 both land in bucket 1.
            if (e->hash == hash && e->key->equals(key)) {
                if (predecessor) *predecessor = previous;
                return e;
            }
        }
    }
    return nullptr;
}

Object* java_util_Hashtable::get(Object* key) {
    Synchronized lock(this);
    if (!key) {
        throwNew(Cls::java_lang_NullPointerException);
        return nullptr;
    }
    java_util_HashtableEntry* e = find(key, key->hashCode(), nullptr);
    return e ? e->value : nullptr;
}

int32_t java_util_Hashtable::containsKey(Object* key) {
    Synchronized lock(this);
    if (!key) {
        throwNew(Cls::java_lang_NullPointerException);
        return 0;
    }
    return find(key, key->hashCode(), nullptr) ? 1 : 0;
}

Object* java_util_Hashtable::put(Object* key, Object* value) {
    // After a growth put calls itself with this lock still held, so the monitor must be
    // re-entrant. The second pass recomputes the bucket from the new length.
    Synchronized lock(this);
    if (!value || !key) {
        throwNew(Cls::java_lang_NullPointerException);
        return nullptr;
    }
    int32_t hash = key->hashCode();
    // A known key keeps its entry and its original key object; only the value changes, so count
    // stays.
    if (java_util_HashtableEntry* e = find(key, hash, nullptr)) {
        Object* old = e->value;
        e->value = value;
        return old;
    }
    // The put is repeated on the grown table. Without memory to grow, the entry still goes into
    // the buckets there are, so nothing is lost.
    if (count >= threshold && rehash()) return put(key, value);
    if (!table || table->m_length == 0) return nullptr;
    int32_t index = indexFor(hash);
    // The current head becomes the new entry's next, so the newest key comes first. Linking and
    // counting wait until the entry exists, so a failed allocation changes neither.
    java_util_HashtableEntry* e = newObject<java_util_HashtableEntry>(hash, key, value, bucket(index));
    if (!e) return nullptr;
    table->data()[index] = e;
    ++count;
    return nullptr;
}

Object* java_util_Hashtable::remove(Object* key) {
    Synchronized lock(this);
    if (!key) {
        throwNew(Cls::java_lang_NullPointerException);
        return nullptr;
    }
    int32_t hash = key->hashCode();
    java_util_HashtableEntry* previous = nullptr;
    java_util_HashtableEntry* e = find(key, hash, &previous);
    if (!e) return nullptr;
    // Without a predecessor the entry heads its chain, so the slot itself is redirected. The
    // removed entry keeps its own next, so an enumerator resting on it can still walk on.
    if (previous)
        previous->next = e->next;
    else
        table->data()[indexFor(hash)] = e->next;
    --count;
    return e->value;
}

int32_t java_util_Hashtable::contains(Object* value) {
    Synchronized lock(this);
    if (!value) {
        throwNew(Cls::java_lang_NullPointerException);
        return 0;
    }
    for (int32_t i = bucketCount() - 1; i >= 0; --i)
        for (java_util_HashtableEntry* e = bucket(i); e; e = e->next)
            if (e->value->equals(value)) return 1;
    return 0;
}

void java_util_Hashtable::clear() {
    Synchronized lock(this);
    // Only the slots are cut; array and threshold stay, so refilling does not start again from a
    // small table.
    for (int32_t i = bucketCount() - 1; i >= 0; --i)
        table->data()[i] = nullptr;
    count = 0;
}

// The new array replaces table before the entries move. Old buckets are visited from the top down,
// each chain from its head, and every entry is pushed onto the head of its new bucket, so entries
// that meet in one new bucket end up in reverse order.
bool java_util_Hashtable::rehash() {
    int32_t oldCount = bucketCount();
    // 64 bits keep the doubling from wrapping: from 1073741824 buckets up the result no longer
    // fits an int32_t. A missing table counts as 0 and grows to 1.
    int64_t wanted = int64_t{oldCount} * 2 + 1;
    if (wanted > std::numeric_limits<int32_t>::max()) return false;
    ObjectArray* oldTable = table;
    ObjectArray* newTable = newBuckets(static_cast<int32_t>(wanted));
    if (!newTable) return false;
    // Both fields change only once the new array exists, so a failed growth alters nothing.
    // indexFor and bucket read table, so the loop needs the new one in place.
    threshold = thresholdFor(newTable->m_length);
    table = newTable;
    for (int32_t i = oldCount - 1; i >= 0; --i) {
        auto* old = static_cast<java_util_HashtableEntry*>(oldTable->data()[i]);
        while (old) {
            java_util_HashtableEntry* e = old;
            // The successor is read before e->next is overwritten, or the rest of the old chain
            // would be lost.
            old = old->next;
            // The stored hash spares a call into the key. From 11 buckets to 23, hashes 1 and 12
            // leave shared bucket 1 for buckets 1 and 12.
            int32_t index = indexFor(e->hash);
            e->next = bucket(index);
            table->data()[index] = e;
        }
    }
    return true;
}

java_util_Hashtable_HashtableEnumerator* java_util_Hashtable::newEnumerator(bool keys) {
    Synchronized lock(this);
    return newObject<java_util_Hashtable_HashtableEnumerator>(this, table, keys);
}

java_util_Hashtable_HashtableEnumerator* java_util_Hashtable::keys() {
    return newEnumerator(true);
}

java_util_Hashtable_HashtableEnumerator* java_util_Hashtable::elements() {
    return newEnumerator(false);
}

String* java_util_Hashtable::toString() {
    Synchronized lock(this);
    // An empty table makes last -1, so the loop is skipped and only the braces remain.
    int32_t last = size() - 1;
    StringBuffer* text = StringBuffer::create(16);
    // Two enumerators over one array advance in step, so each key meets its own value. The lock
    // keeps other threads' puts and removes from separating them.
    java_util_Hashtable_HashtableEnumerator* keyEnumerator = keys();
    java_util_Hashtable_HashtableEnumerator* valueEnumerator = elements();
    if (!text || !keyEnumerator || !valueEnumerator) return nullptr;
    text->append(StringLiteralPool(pool::kOpenBrace));
    for (int32_t i = 0; i <= last; ++i) {
        Object* key = keyEnumerator->nextElement();
        if (exceptionPending(0)) return nullptr;
        Object* value = valueEnumerator->nextElement();
        if (exceptionPending(0)) return nullptr;
        StringBuffer* pair = StringBuffer::create(16);
        if (!pair) return nullptr;
        pair->append(key->toString());
        pair->append(StringLiteralPool(pool::kEquals));
        pair->append(value->toString());
        text->append(pair->toString());
        if (i < last) text->append(StringLiteralPool(pool::kCommaSpace));
    }
    text->append(StringLiteralPool(pool::kCloseBrace));
    return text->toString();
}

// ---- Enumerator ----

java_util_Hashtable_HashtableEnumerator::java_util_Hashtable_HashtableEnumerator(java_util_Hashtable* owner,
                                                                                 ObjectArray* table,
                                                                                 bool keys)
    : Object(Cls::java_util_Hashtable_HashtableEnumerator) {
    void* const fields[] = {&this->table, &entry, &this->owner};
    registerReferenceFields(this, fields, 3);
    this->owner = owner;
    this->table = table;
    this->keys = keys ? 1 : 0;
    // findEntry lowers index before reading, so starting at the length makes the top bucket first.
    // A null table gives 0 and no elements.
    index = table ? table->m_length : 0;
}

void* java_util_Hashtable_HashtableEnumerator::getInterface(int32_t interfaceClassId) {
    // The cast matters because the result travels as void*: the Enumeration part has its own
    // address within the object, and asEnumeration casts straight back to it.
    if (interfaceClassId == classTable().idOf(Cls::java_util_Enumeration))
        return static_cast<java_util_Enumeration*>(this);
    return Object::getInterface(interfaceClassId);
}

bool java_util_Hashtable_HashtableEnumerator::findEntry() {
    // An entry already found stays, so hasMoreElements can be repeated without skipping one. With
    // 3 buckets and only bucket 1 filled, index goes 3, 2, 1 and stops.
    if (entry) return true;
    while (index - 1 >= 0) {
        --index;
        entry = static_cast<java_util_HashtableEntry*>(table->data()[index]);
        if (entry) return true;
    }
    return false;
}

int32_t java_util_Hashtable_HashtableEnumerator::hasMoreElements() {
    return findEntry() ? 1 : 0;
}

Object* java_util_Hashtable_HashtableEnumerator::nextElement() {
    if (!findEntry()) {
        throwNew(Cls::java_util_NoSuchElementException, StringLiteralPool(pool::kHashtableEnumerator));
        return nullptr;
    }
    java_util_HashtableEntry* e = entry;
    // At the end of a chain this leaves entry null, which sends the next findEntry down to a lower
    // bucket.
    entry = e->next;
    return keys ? e->key : e->value;
}

} // namespace kelvra
