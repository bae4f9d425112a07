/*
 * Checks the hash table's bucket layout, growth, enumeration order, key matching, null handling
 * and text, both through its methods and by reading its bucket array directly. Helpers wrap
 * numbers as Integer objects and unwrap them again, so an enumeration can be compared with a plain
 * list. The expected orders rest on arithmetic: the hash and the bucket count choose the bucket,
 * and a put adds at the head of its chain. Changing a key, a capacity or the order of puts
 * therefore changes the expected lists. A failing call returns null or zero and leaves a pending
 * exception, which the tests read through takePending.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/lang/Integer.h"
#include "classlib/util/Enumeration.h"
#include "classlib/util/Hashtable.h"
#include "tests/classlib/util/CollectionsFixture.h"

namespace kelvra {
namespace {

using test::str;
using test::takePending;
using test::text;

// A key with a chosen hash; keys are equal when their ids are.
class Key : public Object {
  public:
    // The hash and the id are chosen separately, so a test can build unequal keys that collide and
    // equal keys whose hashes differ.
    Key(int32_t hash, int32_t id) : Object(Cls::Object), hash(hash), id(id) {}
    int32_t hashCode() override { return hash; }
    // Null and the class id are tested before the cast, because reading id is valid only on
    // another Key. The hash plays no part here, so a lookup that ignored hashes would take Key(14,
    // 1) for Key(3, 1).
    int32_t equals(Object* other) override {
        return other && other->classId() == classId() && static_cast<Key*>(other)->id == id;
    }
    int32_t hash, id;
};

Object* integer(int32_t value) {
    return java_lang_Integer::create(value);
}

// A null gives -999, a number no test here uses as a key or value, so a missing entry fails a
// comparison instead of crashing. The cast is unchecked: any other object must be an Integer.
int32_t intOf(Object* object) {
    return object ? static_cast<java_lang_Integer*>(object)->value : -999;
}

class HashtableTest : public test::CollectionsFixture {
  protected:
    // The Integer keys an enumeration yields, in order.
    static std::vector<int32_t> enumerate(java_util_Enumeration* e) {
        // Reading uses up the enumeration, so each list needs a fresh one from keys or elements.
        std::vector<int32_t> out;
        while (e->hasMoreElements())
            out.push_back(intOf(e->nextElement()));
        return out;
    }
    static std::vector<int32_t> keyOrder(java_util_Hashtable* h) {
        return enumerate(asEnumeration(h->keys()));
    }
    // Puts each key with the value key + 1000.
    static void putAll(java_util_Hashtable* h, std::initializer_list<int32_t> keys) {
        // A put returns the value it replaces, so expecting null also demands that no key is in
        // the table yet.
        for (int32_t k : keys)
            EXPECT_EQ(h->put(integer(k), integer(k + 1000)), nullptr);
    }
    // Whether the key's entry is in the chain of the given bucket.
    static bool inBucket(java_util_Hashtable* h, int32_t key, int32_t index) {
        // Walks the raw chain without hashing the key, so it shows where the entry really is. The
        // index must be below the bucket count, as nothing here checks it.
        for (auto* e = static_cast<java_util_HashtableEntry*>(h->table->data()[index]); e; e = e->next)
            if (intOf(e->key) == key) return true;
        return false;
    }
};
KELVRA_BOTH_VARIANTS(HashtableTest);

// Compares the class records with the real object layout: the class ids, the offsets of the
// reference fields and the interface lookup.
TEST_P(HashtableTest, ObjectsCarryTheirClassesAndRegisterTheirReferences) {
    ClassTable& classes = classTable();
    java_util_Hashtable* h = java_util_Hashtable::create();
    h->put(integer(1), integer(2));
    // Key 1 in a table of 11 buckets is in bucket 1, so its entry can be taken straight from the
    // array.
    auto* entry = static_cast<java_util_HashtableEntry*>(h->table->data()[1]);
    ASSERT_NE(entry, nullptr);
    java_util_Hashtable_HashtableEnumerator* e = h->keys();
    EXPECT_EQ(h->classId(), classes.idOf(Cls::java_util_Hashtable));
    EXPECT_EQ(entry->classId(), classes.idOf(Cls::java_util_HashtableEntry));
    EXPECT_EQ(e->classId(), classes.idOf(Cls::java_util_Hashtable_HashtableEnumerator));

    // Passing the object as Object* converts it to its Object base first, so the distance in bytes
    // is counted from there, even for the enumerator, which also has an Enumeration sub-object.
    auto offset = [](Object* object, void* field) {
        return int32_t(reinterpret_cast<char*>(field) - reinterpret_cast<char*>(object));
    };
    struct Expected {
        Object* object;
        std::vector<int32_t> offsets;
    };
    const Expected expected[] = {
        {h, {offset(h, &h->table)}},
        {entry, {offset(entry, &entry->key), offset(entry, &entry->value), offset(entry, &entry->next)}},
        {e, {offset(e, &e->table), offset(e, &e->entry), offset(e, &e->owner)}},
    };
    for (const Expected& x : expected) {
        SCOPED_TRACE(classes.classOf(x.object)->name);
        const Class* record = classes.classOf(x.object);
        // The vectors must agree in length and order as well as content, so adding, dropping or
        // reordering a reference field in a record shows up here.
        EXPECT_EQ(std::vector<int32_t>(record->refOffsets, record->refOffsets + record->refCount), x.offsets);
    }

    // The enumerator answers the Enumeration interface with its sub-object, and nothing else.
    EXPECT_EQ(e->getInterface(classes.idOf(Cls::java_util_Enumeration)),
              static_cast<java_util_Enumeration*>(e));
    EXPECT_EQ(e->getInterface(classes.idOf(Cls::java_util_Vector)), nullptr);
    EXPECT_EQ(instanceOf(e, Cls::java_util_Enumeration), 1);
    // A Hashtable is not an Enumeration itself, so the conversion gives null; only what keys and
    // elements return can be enumerated.
    EXPECT_EQ(asEnumeration(h), nullptr);
}

// The threshold is three quarters of the bucket count, rounded down: 11 buckets give 8 and 23 give
// 17. A put of a new key that finds the size already at the threshold first grows the table to
// twice the buckets plus one. The ninth put into 11 buckets finds 8 entries and so makes 23.
TEST_P(HashtableTest, BucketsAndThresholdsFollowTheLoadFactor) {
    struct Case {
        int32_t capacity; // -1: the default constructor
        // One bucket count for each put, so the length of the list is also the number of puts.
        std::vector<int32_t> bucketsAfterEachPut;
        int32_t buckets, threshold; // at the end
    };
    // Capacity 0 is raised to one bucket with threshold 0, so even the first put grows it, to 3
    // buckets. Capacity 1 behaves the same way. Without puts, the last rows show the starting
    // state.
    const Case cases[] = {
        {-1, {11, 11, 11, 11, 11, 11, 11, 11, 23}, 23, 17},
        {-1, {11, 11, 11, 11, 11, 11, 11, 11, 23, 23, 23, 23, 23, 23, 23, 23, 23, 47}, 47, 35},
        {0, {3, 3, 7, 7, 7, 15, 15, 15, 15, 15, 15, 31}, 31, 23},
        {1, {3}, 3, 2},
        {4, {4, 4, 4, 9}, 9, 6},
        {0, {}, 1, 0},
        {4, {}, 4, 3},
        {-1, {}, 11, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "capacity " << c.capacity << ", puts " << c.bucketsAfterEachPut.size());
        java_util_Hashtable* h =
            c.capacity < 0 ? java_util_Hashtable::create() : java_util_Hashtable::create(c.capacity);
        ASSERT_NE(h, nullptr);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.bucketsAfterEachPut.size(); ++i) {
            h->put(integer(int32_t(i)), integer(int32_t(i)));
            seen.push_back(h->bucketCount());
        }
        EXPECT_EQ(seen, c.bucketsAfterEachPut);
        EXPECT_EQ(h->bucketCount(), c.buckets);
        EXPECT_EQ(h->threshold, c.threshold);
        EXPECT_EQ(h->size(), int32_t(c.bucketsAfterEachPut.size()));
        // Growing moves entries to other buckets, so each key is looked up again to show that none
        // was lost.
        for (size_t i = 0; i < c.bucketsAfterEachPut.size(); ++i)
            EXPECT_EQ(intOf(h->get(integer(int32_t(i)))), int32_t(i));
    }

    // clear keeps the buckets a table has grown to.
    java_util_Hashtable* grown = java_util_Hashtable::create();
    for (int32_t i = 0; i < 9; ++i)
        grown->put(integer(i), integer(i));
    grown->clear();
    EXPECT_EQ(grown->bucketCount(), 23);
    EXPECT_EQ(grown->isEmpty(), 1);
    EXPECT_EQ(grown->get(integer(3)), nullptr);

    // Here -1 really is passed as a capacity, unlike in the cases above, where it selects the
    // default constructor. Creation then fails with null and a pending exception.
    EXPECT_EQ(java_util_Hashtable::create(-1), nullptr);
    EXPECT_EQ(takePending(), "java_lang_IllegalArgumentException: ");
}

// The bucket is the hash without its sign bit, modulo the bucket count: never negative.
TEST_P(HashtableTest, KeysLandInTheBucketOfTheirHash) {
    struct Case {
        int32_t key, bucketOf11, bucketOf23;
    };
    // Without its sign bit -5 is 2147483643, which leaves 8 modulo 11 and 1 modulo 23. -1 and
    // INT32_MAX become the same number and share a bucket, yet stay two keys because their
    // Integers are unequal.
    const Case cases[] = {
        {0, 0, 0},  {5, 5, 5},  {11, 0, 11},       {22, 0, 22},
        {-1, 1, 5}, {-5, 8, 1}, {INT32_MIN, 0, 0}, {INT32_MAX, 1, 5},
    };
    java_util_Hashtable* h = java_util_Hashtable::create();
    for (const Case& c : cases)
        h->put(integer(c.key), integer(c.key));
    // Eight keys just reach the threshold of 8 without growing the table. The assertion stops the
    // test before inBucket would use indexes meant for another bucket count.
    ASSERT_EQ(h->bucketCount(), 11);
    for (const Case& c : cases)
        EXPECT_TRUE(inBucket(h, c.key, c.bucketOf11)) << c.key;
    h->put(integer(100), integer(100)); // the ninth key grows the table to 23 buckets
    ASSERT_EQ(h->bucketCount(), 23);
    for (const Case& c : cases) {
        EXPECT_TRUE(inBucket(h, c.key, c.bucketOf23)) << c.key;
        EXPECT_EQ(intOf(h->get(integer(c.key))), c.key);
    }
}

TEST_P(HashtableTest, EnumerationRunsFromTheTopBucketDownAndNewestFirst) {
    // 11 buckets: 1, 12 and 23 share bucket 1, the latest at its head.
    java_util_Hashtable* h = java_util_Hashtable::create();
    // Bucket 10 comes first, then bucket 3, then the chain 23, 12, 1 of bucket 1.
    putAll(h, {1, 12, 3, 23, 10});
    EXPECT_EQ(keyOrder(h), (std::vector<int32_t>{10, 3, 23, 12, 1}));
    EXPECT_EQ(enumerate(asEnumeration(h->elements())), (std::vector<int32_t>{1010, 1003, 1023, 1012, 1001}));

    // A rehash pushes each moved entry onto its new bucket's head, so entries that stay together
    // come out reversed: 3 buckets hold 22 before 1 in bucket 1; in 7 buckets 1 comes first.
    java_util_Hashtable* small = java_util_Hashtable::create(1);
    // The put of 1 grows the single bucket to 3. 22 modulo 3 is 1, so it goes in front of 1. The
    // later put of 2 finds two entries at threshold 2 and grows the table to 7, where 22 and 1
    // still share bucket 1.
    putAll(small, {1, 22});
    ASSERT_EQ(small->bucketCount(), 3);
    EXPECT_EQ(keyOrder(small), (std::vector<int32_t>{22, 1}));
    putAll(small, {2});
    ASSERT_EQ(small->bucketCount(), 7);
    EXPECT_EQ(keyOrder(small), (std::vector<int32_t>{2, 1, 22}));

    // Removing from the head, the middle and the end of a chain keeps the rest in order.
    EXPECT_EQ(intOf(h->remove(integer(12))), 1012);
    EXPECT_EQ(keyOrder(h), (std::vector<int32_t>{10, 3, 23, 1}));
    EXPECT_EQ(intOf(h->remove(integer(23))), 1023);
    EXPECT_EQ(intOf(h->remove(integer(1))), 1001);
    // Removing an absent key returns null and leaves the size alone.
    EXPECT_EQ(h->remove(integer(1)), nullptr);
    EXPECT_EQ(keyOrder(h), (std::vector<int32_t>{10, 3}));
    EXPECT_EQ(h->size(), 2);

    // An exhausted or empty enumeration throws.
    for (java_util_Hashtable* table : {h, java_util_Hashtable::create(0)}) {
        java_util_Enumeration* keys = asEnumeration(table->keys());
        while (keys->hasMoreElements())
            keys->nextElement();
        EXPECT_EQ(keys->hasMoreElements(), 0);
        EXPECT_EQ(keys->nextElement(), nullptr);
        EXPECT_EQ(takePending(), "java_util_NoSuchElementException: Hashtable Enumerator");
    }
}

TEST_P(HashtableTest, EntriesMatchByStoredHashAndTheKeysEquals) {
    java_util_Hashtable* h = java_util_Hashtable::create();
    // Equal Integers are one key.
    EXPECT_EQ(h->put(integer(7), str("first")), nullptr);
    EXPECT_EQ(text(static_cast<String*>(h->put(integer(7), str("second")))), "first");
    EXPECT_EQ(h->size(), 1);
    EXPECT_EQ(text(static_cast<String*>(h->get(integer(7)))), "second");
    EXPECT_EQ(h->containsKey(integer(7)), 1);
    EXPECT_EQ(h->containsKey(integer(18)), 0); // same bucket, other key

    // Same hash, unequal keys: two entries. Equal keys with different hashes (same bucket) never meet.
    Key* a = newObject<Key>(3, 1);
    Key* b = newObject<Key>(3, 2);
    // 14 modulo 11 is 3, so this key searches the chain that holds a, and its equals would accept
    // a. Only the comparison with the stored hash keeps them apart.
    Key* aElsewhere = newObject<Key>(14, 1);
    h->put(a, integer(1));
    h->put(b, integer(2));
    EXPECT_EQ(h->size(), 3);
    EXPECT_EQ(intOf(h->get(a)), 1);
    EXPECT_EQ(intOf(h->get(b)), 2);
    EXPECT_EQ(h->get(aElsewhere), nullptr);
    EXPECT_EQ(intOf(h->get(newObject<Key>(3, 1))), 1);

    // Values are searched by their own equals.
    EXPECT_EQ(h->contains(str("second")), 1);
    EXPECT_EQ(h->contains(integer(2)), 1);
    EXPECT_EQ(h->contains(str("first")), 0);
    EXPECT_EQ(takePending(), "none");
}

TEST_P(HashtableTest, NullKeysAndValuesThrowAndChangeNothing) {
    const std::string npe = "java_lang_NullPointerException: ";
    struct Case {
        const char* name;
        // The call checks its own result where the case needs it; the loop checks the exception
        // and the table afterwards.
        std::function<void(java_util_Hashtable*)> call;
    };
    const Case cases[] = {
        {"put(null, v)", [](java_util_Hashtable* h) { EXPECT_EQ(h->put(nullptr, integer(1)), nullptr); }},
        {"put(k, null)", [](java_util_Hashtable* h) { EXPECT_EQ(h->put(integer(9), nullptr), nullptr); }},
        {"put(present k, null)", [](java_util_Hashtable* h) { h->put(integer(1), nullptr); }},
        {"get(null)", [](java_util_Hashtable* h) { EXPECT_EQ(h->get(nullptr), nullptr); }},
        {"containsKey(null)", [](java_util_Hashtable* h) { EXPECT_EQ(h->containsKey(nullptr), 0); }},
        {"remove(null)", [](java_util_Hashtable* h) { EXPECT_EQ(h->remove(nullptr), nullptr); }},
        {"contains(null)", [](java_util_Hashtable* h) { EXPECT_EQ(h->contains(nullptr), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new table, so a call that wrongly changed its table could not disturb
        // the next case.
        java_util_Hashtable* h = java_util_Hashtable::create(0);
        putAll(h, {1, 2});
        c.call(h);
        EXPECT_EQ(takePending(), npe);
        EXPECT_EQ(h->size(), 2);
        EXPECT_EQ(keyOrder(h), (std::vector<int32_t>{2, 1}));
        // Guards the put of null under the present key 1, which must not overwrite the old value.
        // The check for key 9 does the same for the new key.
        EXPECT_EQ(intOf(h->get(integer(1))), 1001);
        EXPECT_EQ(h->containsKey(integer(9)), 0);
    }
}

TEST_P(HashtableTest, TextListsThePairsInEnumerationOrder) {
    java_util_Hashtable* h = java_util_Hashtable::create();
    EXPECT_EQ(text(h->toString()), "{}");
    h->put(str("a"), integer(1));
    EXPECT_EQ(text(h->toString()), "{a=1}");
    h->put(str("b"), integer(2));
    h->put(integer(3), str("three"));
    // An empty table yields an empty list. The table h cannot go through keyOrder here, since its
    // String keys would be cast to Integer.
    EXPECT_EQ(keyOrder(java_util_Hashtable::create()), std::vector<int32_t>{});
    // String hashes count the terminating unit: "a" hashes to 97 * 31 (bucket 4), "b" to 98 * 31
    // (bucket 2); 3 is in bucket 3.
    EXPECT_EQ(text(h->toString()), "{a=1, 3=three, b=2}");
    EXPECT_EQ(takePending(), "none");
}

} // namespace
} // namespace kelvra
