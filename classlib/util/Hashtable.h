#pragma once
// java.util.Hashtable: keys to values in buckets of singly linked entries, with its entry class and
// its enumerator.
//
// A key lands in bucket (hashCode AND 0x7FFFFFFF) mod the bucket count; an entry matches when its
// stored hash equals the key's and the stored key's equals accepts the key. Neither keys nor values
// may be null. The load factor is fixed at 75 percent: a put that finds count at the threshold first
// rehashes to twice the buckets plus one. Lookups and mutators hold the table's own monitor; size and
// isEmpty read without it. Enumerators walk the bucket array they were made with, from the highest
// bucket down and each chain from its head, without a lock.
#include <cstdint>

#include "classlib/util/Enumeration.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

// One key and value in a bucket's chain. It keeps the plain Object table.
class java_util_HashtableEntry : public Object {
  public:
    java_util_HashtableEntry(int32_t hash, Object* key, Object* value, java_util_HashtableEntry* next);

    int32_t hash = 0; // the key's hashCode at insertion
    Object* key = nullptr;
    Object* value = nullptr; // never null
    java_util_HashtableEntry* next = nullptr;
};

class java_util_Hashtable_HashtableEnumerator;

class java_util_Hashtable : public Object {
  public:
    static constexpr int32_t kDefaultCapacity = 11;
    static constexpr int32_t kLoadFactorPercent = 75;

    // The header constructor: no buckets yet; registers table with the collector.
    java_util_Hashtable();

    // ---- Creators: allocation and constructor body; null when the body threw or no memory ----
    static java_util_Hashtable* create(); // 11 buckets, threshold 8
    static java_util_Hashtable* create(int32_t initialCapacity);

    // The constructor body: a negative capacity throws IllegalArgumentException; 0 counts as 1.
    void init(int32_t initialCapacity);

    // The text "{key=value, ...}" in enumeration order.
    String* toString() override;

    // ---- The table entries after the six of Object, in this order ----
    virtual int32_t size();
    virtual int32_t isEmpty();
    // Whether some value's equals accepts the argument; null throws NullPointerException.
    virtual int32_t contains(Object* value);
    // Empties every bucket; the bucket count stays.
    virtual void clear();

    // A null key throws NullPointerException for each of these; so does a null value for put.
    Object* get(Object* key);
    int32_t containsKey(Object* key);
    // Answers the key's previous value, or null for a new key.
    Object* put(Object* key, Object* value);
    // Answers the removed value, or null when the key was absent.
    Object* remove(Object* key);

    // Enumerators over the keys and over the values.
    java_util_Hashtable_HashtableEnumerator* keys();
    java_util_Hashtable_HashtableEnumerator* elements();

    int32_t bucketCount() const { return table ? table->m_length : 0; }

    ObjectArray* table = nullptr; // of java_util_HashtableEntry
    int32_t count = 0;
    int32_t threshold = 0;

  protected:
    // Twice the buckets plus one, every entry moved (called with the monitor held). False when no
    // memory: the table stays as it was.
    bool rehash();

  private:
    java_util_HashtableEntry* bucket(int32_t index) const {
        return static_cast<java_util_HashtableEntry*>(table->data()[index]);
    }
    int32_t indexFor(int32_t hash) const { return (hash & 0x7FFFFFFF) % table->m_length; }
    // The entry whose key matches, or null; predecessor receives the entry before it in its chain.
    java_util_HashtableEntry* find(Object* key, int32_t hash, java_util_HashtableEntry** predecessor);
    java_util_Hashtable_HashtableEnumerator* newEnumerator(bool keys);
};

class java_util_Hashtable_HashtableEnumerator : public Object, public java_util_Enumeration {
  public:
    // Captures the bucket array; the enumeration starts past the highest bucket.
    java_util_Hashtable_HashtableEnumerator(java_util_Hashtable* owner, ObjectArray* table, bool keys);

    // The Enumeration sub-object for the interface's id.
    void* getInterface(int32_t interfaceClassId) override;

    int32_t hasMoreElements() override;
    // The next key or value; when none is left it throws NoSuchElementException.
    Object* nextElement() override;

    uint8_t keys = 0;  // 1: keys, 0: values
    int32_t index = 0; // the next bucket to look at is index - 1
    ObjectArray* table = nullptr;
    java_util_HashtableEntry* entry = nullptr; // the entry to answer next
    java_util_Hashtable* owner = nullptr;

  private:
    // Moves down to the next non-empty bucket when entry is null; answers whether an entry is ready.
    bool findEntry();
};

} // namespace kelvra
