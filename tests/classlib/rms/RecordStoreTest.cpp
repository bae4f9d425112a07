/*
 * Exercises the record store against real files in a data folder, looking both at the objects and
 * at the bytes on disk. A store is one index file plus one file per record: opening reads the
 * index, and changes write through to the files at once. Java exceptions are left pending rather
 * than thrown as C++ ones, so a test calls takePending after a refused call before going on. The
 * later tests make chosen file operations fail through the host's injector, and contentOf then
 * reopens the store to see what survived. An injector has to be removed again before a test writes
 * normally.
 */
#include "classlib/rms/RecordStore.h"

#include <cctype>
#include <cstring>
#include <tuple>

#include "classlib/vm/ObjectFactory.h"
#include "tests/classlib/rms/RecordStoreFixture.h"

namespace kelvra::test {
namespace {

// An index file as the format has it: lastId, count, ids, each 4 bytes high byte first.
Bytes indexFile(int32_t lastId, const std::vector<int32_t>& ids) {
    // For example, indexFile(3, {1, 3}) is 16 bytes: 00000003, 00000002, 00000001, 00000003. The
    // count is taken from the list, so tests that need a wrong count cut or extend the result.
    Bytes out;
    auto put = [&out](int32_t value) {
        // Shifting the unsigned pattern keeps negative values well defined: -1 becomes FF FF FF
        // FF.
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(bits >> shift));
    };
    put(lastId);
    put(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids)
        put(id);
    return out;
}

using RecordStoreTest = RecordStoreFixture;

TEST_P(RecordStoreTest, AddSetGetAndDeleteRecords) {
    RecordStore* store = open("progress");
    ASSERT_NE(store, nullptr) << takePending();
    EXPECT_EQ(add(store, "alpha"), 1);
    EXPECT_EQ(add(store, ""), 2);
    // The length of 5 is ignored when there is no array to take bytes from.
    EXPECT_EQ(store->addRecord(nullptr, 0, 5), 3) << "a null array makes an empty record";
    EXPECT_EQ(takePending(), "none");

    ByteArray* empty = store->getRecord(2);
    ASSERT_NE(empty, nullptr) << "an empty record is an array of length 0, not null";
    EXPECT_EQ(empty->length(), 0);
    EXPECT_EQ(store->getRecordSize(3), 0);

    ByteArray* longer = record("--beta-gamma--");
    // Offset 2 and length 10 pick the middle of the 14 bytes, leaving out the dashes on both
    // sides. The record grows from 5 bytes to 10.
    store->setRecord(1, longer, 2, 10);
    EXPECT_EQ(takePending(), "none");
    EXPECT_EQ(textOfRecord(store, 1), "beta-gamma");
    EXPECT_EQ(store->getRecordSize(1), 10);
    EXPECT_EQ(store->getNumRecords(), 3);
    // Record 1 has 10 bytes and records 2 and 3 have none.
    EXPECT_EQ(store->getSize(), 10) << "the index file does not count";
    // A fixed answer, the largest int32, not a measure of the disk.
    EXPECT_EQ(store->getSizeAvailable(), 0x7FFFFFFF);

    // Into a buffer at an offset, exactly filling it.
    ByteArray* buffer = record("0123456789ab");
    // The buffer has 12 bytes, so 10 bytes at offset 2 end exactly at its end. The first two bytes
    // keep their old content.
    EXPECT_EQ(store->getRecord(1, buffer, 2), 10);
    EXPECT_EQ(textOf(buffer), "01beta-gamma");

    // Ids are never handed out twice, also after the last one is deleted.
    store->deleteRecord(3);
    EXPECT_EQ(takePending(), "none");
    // The id comes from lastId, which stayed at 3 when record 3 was deleted, and not from the
    // highest id still listed.
    EXPECT_EQ(add(store, "delta"), 4);
    store->deleteRecord(2);
    EXPECT_EQ(store->getNumRecords(), 2);
    EXPECT_EQ(contentOf("progress"), "last=4 [1:beta-gamma 4:delta]");
    // The deleted records' files stay, emptied.
    for (const char* name : {"rms_progress.dat_rec2.dat", "rms_progress.dat_rec3.dat"}) {
        ASSERT_TRUE(fs::exists(dataFolder() / name)) << name;
        EXPECT_EQ(fs::file_size(dataFolder() / name), 0u) << name;
    }
    EXPECT_EQ(readFile("rms_progress.dat_rec4.dat"), bytes("delta"));
}

TEST_P(RecordStoreTest, TheIndexFileIsBigEndianLastIdCountAndIds) {
    RecordStore* store = open("order");
    // The three records get the ids 1, 2 and 3.
    for (const char* text : {"a", "b", "c"})
        add(store, text);
    store->deleteRecord(2);
    // The delete has already written the index, with no close needed. lastId stays 3 although only
    // two ids are left.
    EXPECT_EQ(readFile("rms_order.dat"), indexFile(3, {1, 3}));
    EXPECT_EQ(readFile("rms_order.dat_rec3.dat"), bytes("c")) << "a record file is its bytes alone";

    // Values above one byte, read and written back unchanged.
    const Bytes wide = indexFile(0x01020304, {0x0102, 0x01020304, 7});
    // The ids are out of order and one equals lastId, the highest value allowed. None has a record
    // file, which shows that opening, counting and closing need the index alone.
    writeFile("rms_wide.dat", wide);
    RecordStore* reopened = open("wide", false);
    ASSERT_NE(reopened, nullptr) << takePending();
    EXPECT_EQ(reopened->lastId, 0x01020304);
    EXPECT_EQ(reopened->getNumRecords(), 3);
    reopened->closeRecordStore();
    EXPECT_EQ(readFile("rms_wide.dat"), wide);
    // The next id is lastId + 1, and it is appended to the list without sorting it.
    EXPECT_EQ(add(reopened, "x"), 0x01020305);
    EXPECT_EQ(readFile("rms_wide.dat"), indexFile(0x01020305, {0x0102, 0x01020304, 7, 0x01020305}));
}

TEST_P(RecordStoreTest, UnknownIdsThrowWithTheDecimalIdExceptDelete) {
    RecordStore* store = open("ids");
    add(store, "one");
    ByteArray* buffer = newByteArray(8);
    const std::string invalid = "javax_microedition_rms_InvalidRecordIDException: ";
    // The returned null or 0 is not enough to tell a failure, since 0 is also the size of an empty
    // record. The pending exception decides.
    EXPECT_EQ(store->getRecord(7), nullptr);
    EXPECT_EQ(takePending(), invalid + "7");
    EXPECT_EQ(store->getRecord(-12, buffer, 0), 0);
    EXPECT_EQ(takePending(), invalid + "-12");
    // Ids start at 1, so 0 is the nearest value below the range.
    EXPECT_EQ(store->getRecordSize(0), 0);
    EXPECT_EQ(takePending(), invalid + "0");
    store->setRecord(123456, buffer, 0, 8);
    EXPECT_EQ(takePending(), invalid + "123456");
    EXPECT_FALSE(fs::exists(dataFolder() / "rms_ids.dat_rec123456.dat")) << "nothing was written";
    store->deleteRecord(2);
    EXPECT_EQ(takePending(), "none") << "deleting an unknown id does nothing";
    EXPECT_EQ(contentOf("ids"), "last=1 [1:one]");
}

TEST_P(RecordStoreTest, BadRangesThrowBeforeAnythingIsReadOrWritten) {
    RecordStore* store = open("ranges");
    add(store, "sixsix");
    const std::string aioobe = "java_lang_ArrayIndexOutOfBoundsException";
    // The record has 6 bytes and this buffer 4, so even offset 0 does not fit.
    ByteArray* small = record("....");
    EXPECT_EQ(store->getRecord(1, small, 0), 0);
    // rfind with position 0 tests for a prefix, so only the exception's class is compared and not
    // its message.
    EXPECT_EQ(takePending().rfind(aioobe, 0), 0u);
    EXPECT_EQ(textOf(small), "....") << "checked before anything is copied";
    ByteArray* exact = record("......");
    // The sizes match, but offset 1 would need 7 bytes where there are 6.
    EXPECT_EQ(store->getRecord(1, exact, 1), 0);
    EXPECT_EQ(takePending().rfind(aioobe, 0), 0u);
    EXPECT_EQ(store->getRecord(1, exact, -1), 0);
    EXPECT_EQ(takePending().rfind(aioobe, 0), 0u);
    EXPECT_EQ(textOf(exact), "......");
    EXPECT_EQ(store->getRecord(1, exact, 0), 6);

    // Offset 2 plus length 2 is 4, one past the end of the 3 bytes.
    EXPECT_EQ(store->addRecord(record("abc"), 2, 2), 0);
    EXPECT_EQ(takePending().rfind(aioobe, 0), 0u);
    store->setRecord(1, record("abc"), -1, 1);
    EXPECT_EQ(takePending().rfind(aioobe, 0), 0u);
    // Reopening shows that neither refused call reached the files.
    EXPECT_EQ(contentOf("ranges"), "last=1 [1:sixsix]");
    EXPECT_EQ(add(store, "next"), 2) << "the refused add took no id";
}

TEST_P(RecordStoreTest, EnumerationIsAPlainIndexCursor) {
    RecordStore* store = open("walk");
    for (const char* text : {"r1", "r2", "r3", "r4"})
        add(store, text);
    // This leaves the ids 1, 3 and 4 at the indexes 0, 1 and 2, so an index and an id can no
    // longer be mistaken for each other.
    store->deleteRecord(2);
    // The null filter and comparator give the store's own order. The true asks for updates, but
    // isKeptUpdated still answers 0 below.
    Object* object = store->enumerateRecords(nullptr, nullptr, true);
    javax_microedition_rms_RecordEnumeration* walk = asRecordEnumeration(object);
    ASSERT_NE(walk, nullptr);
    // The cast goes by the object's class and gives null for any other kind of object.
    EXPECT_EQ(asRecordEnumeration(store), nullptr);
    EXPECT_EQ(object->classId(), classTable().idOf(Cls::javax_microedition_rms_RecordEnumerationImpl));

    EXPECT_EQ(walk->numRecords(), 3);
    EXPECT_EQ(walk->isKeptUpdated(), 0);
    EXPECT_EQ(walk->hasPreviousElement(), 0);
    std::string seen;
    while (walk->hasNextElement())
        seen += textOf(walk->nextRecord()) + " ";
    EXPECT_EQ(seen, "r1 r3 r4 ");
    // The cursor is now at 3, the number of records. The exception carries that index, although a
    // record with id 3 exists too.
    EXPECT_EQ(walk->nextRecord(), nullptr);
    EXPECT_EQ(takePending(), "javax_microedition_rms_InvalidRecordIDException: 3");
    EXPECT_EQ(walk->hasPreviousElement(), 1);
    EXPECT_EQ(walk->previousRecordId(), 0);
    EXPECT_EQ(takePending(), "javax_microedition_rms_InvalidRecordIDException: 3")
        << "the index past the end names no id";

    walk->reset();
    // Reads the id at index 0 and moves the index to 1. The previousRecordId that follows reads
    // the id at index 1, which is 3.
    EXPECT_EQ(walk->nextRecordId(), 1);
    EXPECT_EQ(walk->previousRecordId(), 3) << "the id at the index, not the one just returned";
    EXPECT_EQ(textOf(walk->previousRecord()), "r1");
    EXPECT_EQ(walk->hasPreviousElement(), 0);
    // The cursor is at the front, so one more step back is refused, and the message names the
    // index -1.
    EXPECT_EQ(walk->previousRecord(), nullptr);
    EXPECT_EQ(takePending(), "javax_microedition_rms_InvalidRecordIDException: -1");

    // No following of later changes, and nothing to release.
    walk->reset();
    add(store, "r5");
    walk->keepUpdated(true);
    walk->rebuild();
    // destroy leaves the enumeration usable, as the count taken after it shows.
    walk->destroy();
    EXPECT_EQ(walk->numRecords(), 4) << "the store's list is read afresh";
    EXPECT_EQ(takePending(), "none");
}

TEST_P(RecordStoreTest, StoresReopenAfterCloseAndOpenObjectsAreIndependent) {
    RecordStore* fresh = open("fresh");
    ASSERT_NE(fresh, nullptr);
    // A store made by open lives only in its object until an add or a close writes the index, so a
    // second open without create does not find it.
    EXPECT_EQ(open("fresh", false), nullptr) << "opening writes nothing";
    EXPECT_EQ(takePending(), "javax_microedition_rms_RecordStoreNotFoundException: \\Program "
                             "Files\\Quellmar\\Kelvra\\rms_fresh.dat");
    fresh->closeRecordStore();
    // Closing writes the index even with no records: 8 bytes, a lastId of 0 and a count of 0.
    EXPECT_EQ(readFile("rms_fresh.dat"), indexFile(0, {}));

    RecordStore* first = open("shared");
    add(first, "one");
    first->closeRecordStore();
    // A second close is allowed and raises nothing.
    first->closeRecordStore();
    EXPECT_EQ(add(first, "two"), 2) << "a closed store stays usable";
    RecordStore* second = open("shared", false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(textOfRecord(second, 2), "two");
    // The second object read the index when it was opened. This add changes the first object and
    // the files, but not the list the second one holds.
    add(first, "three");
    EXPECT_EQ(second->getNumRecords(), 2) << "each object keeps its own list";
    EXPECT_EQ(contentOf("shared"), "last=3 [1:one 2:two 3:three]");

    // The answer is an empty array, not null, so a caller can loop over it.
    EXPECT_EQ(RecordStore::listRecordStores()->length(), 0) << "listing is not supported";
    EXPECT_EQ(takePending(), "none");
}

TEST_P(RecordStoreTest, ADeletedStoreReopensEmptyAndCountsFromOne) {
    RecordStore* store = open("gone");
    add(store, "one");
    add(store, "two");
    RecordStore::deleteRecordStore(javaString("gone"));
    EXPECT_EQ(takePending(), "none");
    EXPECT_EQ(fs::file_size(dataFolder() / "rms_gone.dat"), 0u) << "a 0-byte index marks the store deleted";
    EXPECT_EQ(fs::file_size(dataFolder() / "rms_gone.dat_rec1.dat"), 0u);
    EXPECT_EQ(fs::file_size(dataFolder() / "rms_gone.dat_rec2.dat"), 0u);

    // The emptied index file still exists, so the open succeeds without create. A store that never
    // had a file throws, as the name "never" shows below.
    RecordStore* again = open("gone", false);
    ASSERT_NE(again, nullptr) << takePending();
    EXPECT_EQ(again->getNumRecords(), 0);
    // Numbering starts again because lastId went with the old index content. Id 1 is therefore
    // used a second time, for the same record file name.
    EXPECT_EQ(add(again, "new"), 1);

    RecordStore::deleteRecordStore(javaString("never"));
    EXPECT_EQ(takePending(), "javax_microedition_rms_RecordStoreNotFoundException: \\Program "
                             "Files\\Quellmar\\Kelvra\\rms_never.dat");
}

TEST_P(RecordStoreTest, NamesThatMapToTheSameFilesShareTheStore) {
    // The name goes through a mapping that turns ':', '/', '\\' and '|' into '_' and ignores case
    // on disk. All the spellings below therefore lead to rms_save_game.dat.
    add(open("Save:Game"), "first");
    const std::u16string odd = u"save\u012Fgame"; // its low byte is '/'
    for (String* name : {javaString("save/game"), javaString("SAVE_GAME"), javaString("save\\game"),
                         javaString("save|game"), javaString(odd)}) {
        RecordStore* store = RecordStore::openRecordStore(name, false);
        // The opens pass false for create, so a spelling that mapped to another file would fail
        // here instead of quietly making a new store.
        ASSERT_NE(store, nullptr) << toCText(name) << ": " << takePending();
        EXPECT_EQ(textOfRecord(store, 1), "first") << toCText(name);
        std::string path = toCText(store->path);
        // The path keeps the letter case the caller gave, so it is lowered before the comparison.
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(path, "\\program files\\quellmar\\kelvra\\rms_save_game.dat");
    }
    EXPECT_TRUE(fs::exists(dataFolder() / "rms_save_game.dat"));
    EXPECT_TRUE(fs::exists(dataFolder() / "rms_save_game.dat_rec1.dat"));

    // A vendor and a suite place the store in a folder of its own below the program-files folder.
    fs::create_directories(root_ / "acme_co" / "suite");
    // Eight zero bytes are an index with lastId 0 and no ids. The length is passed explicitly
    // because a string ending at the first zero byte would be empty.
    std::ofstream(root_ / "acme_co" / "suite" / "rms_kept.dat", std::ios::binary)
        .write("\0\0\0\0\0\0\0\0", 8);
    // This overload has no create flag, so the index was put in place first.
    RecordStore* vendor =
        RecordStore::openRecordStore(javaString("kept"), javaString("ACME\\co"), javaString("Suite"));
    ASSERT_NE(vendor, nullptr) << takePending();
    // The backslash in the vendor name becomes '_', so it cannot add a folder level. The case is
    // kept in the path, while the file is found in the lower-case folder.
    EXPECT_EQ(toCText(vendor->path), "\\Program Files\\ACME_co\\Suite\\rms_kept.dat");
    EXPECT_EQ(add(vendor, "v"), 1);
    EXPECT_TRUE(fs::exists(root_ / "acme_co" / "suite" / "rms_kept.dat_rec1.dat"));
    // An empty suite means the data folder.
    EXPECT_NE(RecordStore::openRecordStore(javaString("save_game"), javaString("acme"), javaString("")),
              nullptr);

    // No vendor or suite name reaches outside its folder.
    for (auto [vendorName, suiteName] : {std::pair{"..", "x"}, std::pair{"a", "."}, std::pair{"a", ".."}}) {
        // Create is true here, so a missing store cannot be the cause of the null. "." and ".."
        // are refused as folder names.
        EXPECT_EQ(RecordStore::RecordStoreOpen(javaString("n"), javaString(vendorName), javaString(suiteName),
                                               true),
                  nullptr);
        EXPECT_EQ(takePending().rfind("javax_microedition_rms_RecordStoreException: \\Program Files\\", 0),
                  0u)
            << vendorName << " " << suiteName;
    }
}

// An index that does not hold what a store writes stops the open, and stays as it was.
TEST_P(RecordStoreTest, ADamagedIndexMakesTheOpenThrow) {
    // Two ids make 16 bytes. Cutting 4 of them removes a whole id while the count still says 2,
    // and cutting 1 leaves an id of three bytes.
    const Bytes two = indexFile(5, {1, 2});
    Bytes longer = indexFile(5, {1});
    longer.push_back(0);
    // Together the cases give the rules for an index: lastId and the count are not negative, the
    // length is exactly 8 + 4 * count, and each id lies between 1 and lastId and appears once.
    const std::vector<std::pair<const char*, Bytes>> damaged = {
        {"lastId only", Bytes{0, 0, 0, 5}},
        {"fewer ids than counted", Bytes(two.begin(), two.end() - 4)},
        {"a cut id", Bytes(two.begin(), two.end() - 1)},
        {"bytes after the ids", longer},
        {"negative count", Bytes{0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"id 0", indexFile(5, {0})},
        {"id above lastId", indexFile(5, {6})},
        {"an id twice", indexFile(5, {2, 2})},
        {"negative lastId", indexFile(-1, {})},
    };
    for (const auto& [what, file] : damaged) {
        writeFile("rms_hurt.dat", file);
        // Create does not help: it is for a store that is absent, and must not replace a save that
        // cannot be read.
        EXPECT_EQ(open("hurt", true), nullptr) << what;
        EXPECT_EQ(
            takePending(),
            "javax_microedition_rms_RecordStoreException: \\Program Files\\Quellmar\\Kelvra\\rms_hurt.dat")
            << what;
        EXPECT_EQ(readFile("rms_hurt.dat"), file) << what;
        // Deleting the store is how the game resets such a save: the index is emptied.
        RecordStore::deleteRecordStore(javaString("hurt"));
        EXPECT_EQ(takePending(), "none") << what;
        EXPECT_EQ(readFile("rms_hurt.dat"), Bytes{}) << what;
    }
    // Length 0 is the one exception to the minimum of 8 bytes, because a deleted store looks like
    // this.
    writeFile("rms_hurt.dat", {});
    RecordStore* empty = open("hurt", false);
    ASSERT_NE(empty, nullptr) << "a 0-byte index is an empty store: " << takePending();
    EXPECT_EQ(empty->getNumRecords(), 0);
    EXPECT_EQ(empty->lastId, 0);
}

TEST_P(RecordStoreTest, TemporaryFilesAreNeverRead) {
    // These are files an interrupted save might leave. Both look complete, so reading either one
    // would show up as a record or as a store that opens.
    writeFile("rms_temp.dat.tmp", indexFile(1, {1}));
    writeFile("rms_temp.dat_rec1.dat.tmp", bytes("stale"));
    EXPECT_EQ(open("temp", false), nullptr);
    EXPECT_EQ(takePending().rfind("javax_microedition_rms_RecordStoreNotFoundException", 0), 0u);
    // With create the store starts empty, so the first add takes id 1 and writes through the same
    // two temporary names.
    RecordStore* store = open("temp");
    EXPECT_EQ(store->getNumRecords(), 0);
    EXPECT_EQ(add(store, "fresh"), 1);
    EXPECT_EQ(contentOf("temp"), "last=1 [1:fresh]");
    EXPECT_TRUE(temporaryFiles().empty()) << "a save takes the stale files' place and renames them away";
}

// The file layer refuses every write: each change throws and leaves the object and the files as they
// were.
TEST_P(RecordStoreTest, FailedChangesThrowAndTakeNothingBack) {
    RecordStore* store = open("full");
    add(store, "kept");
    // The count is above 0 from the first call on, so every operation the injector is asked about
    // fails.
    int calls = 0;
    host::setFileFaultInjector([&calls](host::FileOp) { return ++calls > 0; });
    const std::string failed =
        "javax_microedition_rms_RecordStoreException: \\Program Files\\Quellmar\\Kelvra\\rms_full.dat";

    // An add writes the record's file before the index, so the failure names record 2's file and
    // the index is never reached.
    EXPECT_EQ(add(store, "lost"), 0);
    EXPECT_EQ(takePending(), failed + "_rec2.dat");
    EXPECT_EQ(store->getNumRecords(), 1);
    // Overwriting needs no new index, so the record's own file is the one named.
    store->setRecord(1, record("lost"), 0, 4);
    EXPECT_EQ(takePending(), failed + "_rec1.dat");
    // A delete works the other way round from an add: the index goes first, so its message appears
    // and record 1's file keeps its bytes.
    store->deleteRecord(1);
    EXPECT_EQ(takePending(),
              "javax_microedition_rms_RecordStoreException: Record store index could not be written");
    EXPECT_EQ(store->getNumRecords(), 1);
    // Closing writes the index again, even though nothing has changed.
    store->closeRecordStore();
    EXPECT_EQ(takePending(),
              "javax_microedition_rms_RecordStoreException: Record store index could not be written");
    // Deleting the store also starts with the index. Since that fails, the record files are not
    // emptied, and the store still opens with its record.
    RecordStore::deleteRecordStore(javaString("full"));
    EXPECT_EQ(takePending(),
              "javax_microedition_rms_RecordStoreException: Record store index could not be written");

    host::setFileFaultInjector({});
    EXPECT_EQ(contentOf("full"), "last=1 [1:kept]");
    EXPECT_EQ(textOfRecord(store, 1), "kept");
    EXPECT_EQ(add(store, "next"), 2) << "the failed add gave its id back";
    EXPECT_TRUE(temporaryFiles().empty());
}

// A record file that cannot be emptied after its index was written: the record is gone (the index says
// so), and the caller hears of the failure.
TEST_P(RecordStoreTest, ARecordFileThatCannotBeEmptiedIsReported) {
    RecordStore* store = open("half");
    add(store, "one");
    add(store, "two");
    // The index goes through a temporary file, opened first; the second open is the emptying.
    int opens = 0;
    // Only opens for writing are counted, so the index's own write, sync and rename pass. The
    // first open belongs to the index and succeeds, the second to record 1's file and fails.
    host::setFileFaultInjector(
        [&opens](host::FileOp op) { return op == host::FileOp::OpenForWriting && ++opens == 2; });
    store->deleteRecord(1);
    EXPECT_EQ(takePending(), "javax_microedition_rms_RecordStoreException: \\Program "
                             "Files\\Quellmar\\Kelvra\\rms_half.dat_rec1.dat");
    host::setFileFaultInjector({});
    // The object's list agrees with the index on disk. lastId stays 2, so the deleted id is not
    // used again.
    EXPECT_EQ(store->getNumRecords(), 1);
    EXPECT_EQ(contentOf("half"), "last=2 [2:two]");
}

// One change to a store, as plain function pointers. setUp builds the old state with no failures,
// and run is the part whose file operations fail in turn. Both take no arguments, so they share
// state only through the files of the store "save".
struct SaveSequence {
    const char* name;
    void (*setUp)();
    void (*run)();
};

// The game's save: open (creating), overwrite record 1 or add it, close; a store exception is caught
// and the store closed.
void gameSave(const std::string& progress) {
    RecordStore* store = RecordStoreTest::open("save");
    // A failed open gives null and a pending exception, so there is nothing to write or close.
    if (!store) return clearPendingException();
    ByteArray* data = RecordStoreTest::record(progress);
    // The first save adds, which gives id 1, and later saves overwrite that record, so the store
    // stays at one record in this game's use.
    if (store->getNumRecords() > 0)
        store->setRecord(1, data, 0, data->length());
    else
        store->addRecord(data, 0, data->length());
    // A failure does not leave the function, so the close below runs in either case, as it does in
    // the game. The exception is cleared first so that close starts with none pending.
    clearPendingException();
    store->closeRecordStore();
    clearPendingException();
}

// The old state for four of the five sequences. The records get the ids 1 and 2, so a mix of old
// and new content shows in either one.
void twoRecords() {
    RecordStore* store = RecordStoreTest::open("save");
    RecordStoreTest::add(store, "level 3, 1200 coins");
    RecordStoreTest::add(store, "options");
}

// Each sequence has to change what contentOf reports, or the test could not tell old from new.
const SaveSequence kSequences[] = {
    {"first save", [] {}, [] { gameSave("level 1, 0 coins"); }},
    {"later save", twoRecords, [] { gameSave("level 4, 1750 coins and more"); }},
    {"add", twoRecords, [] { RecordStoreTest::add(RecordStoreTest::open("save"), "third"); }},
    {"delete record", twoRecords, [] { RecordStoreTest::open("save")->deleteRecord(1); }},
    {"delete store", twoRecords, [] { RecordStore::deleteRecordStore(javaString("save")); }},
};

// Every write, sync, rename and open for writing of each sequence fails in turn, the N-th for every N;
// the store then opens to its old content or its new one, never a mix, and leaves no temporary file.
TEST_P(RecordStoreTest, AFailureAnywhereLeavesTheOldOrTheNewStore) {
    for (const SaveSequence& sequence : kSequences) {
        emptyDataFolder();
        sequence.setUp();
        // A first round without failures records the two contents that are allowed later.
        const std::string before = contentOf("save");
        sequence.run();
        clearPendingException();
        const std::string after = contentOf("save");
        ASSERT_NE(before, after) << sequence.name;

        int failures = 0;
        // There is no end condition because the number of operations is not known beforehand. A
        // sequence with 8 operations fails once for each n from 1 to 8. At n = 9 the count stops
        // at 8, nothing has failed, and the loop ends.
        for (int n = 1;; ++n) {
            // The round before may have left either content, so each round builds the old state
            // again from an empty folder.
            emptyDataFolder();
            sequence.setUp();
            int calls = 0;
            // Set after setUp so that only the sequence's own operations are counted and can fail.
            host::setFileFaultInjector([&calls, n](host::FileOp) { return ++calls == n; });
            sequence.run();
            // Removed before contentOf so that calls keeps the sequence's own count, and before
            // calls, which the lambda refers to, goes out of scope.
            host::setFileFaultInjector({});
            clearPendingException();
            const std::string found = contentOf("save");
            EXPECT_TRUE(found == before || found == after)
                << sequence.name << ", call " << n << " failed: " << found << "\n  old: " << before
                << "\n  new: " << after;
            EXPECT_TRUE(temporaryFiles().empty()) << sequence.name << ", call " << n;
            // Fewer than n operations ran, so this round had no failure and has to show the new
            // content.
            if (calls < n) {
                EXPECT_EQ(found, after) << sequence.name << ": no call failed";
                break;
            }
            ++failures;
            // Stops a sequence whose number of operations grows with n, which would never reach
            // the break.
            ASSERT_LT(n, 100) << sequence.name;
            // Each round leaves store and record objects behind. What the loop still needs is held
            // in std::string values, so a collection here takes nothing in use.
            if (n % 8 == 0) collect();
        }
        EXPECT_GE(failures, 4) << sequence.name << ": an open, a write, a sync and a rename at least";
    }
}

TEST_P(RecordStoreTest, TheObjectFactoryBuildsStoresAndEnumerations) {
    // ObjectFactory builds a class through the creator registered for it, so this comes before the
    // first call.
    registerRecordStoreCreators();
    for (Cls cls :
         {Cls::javax_microedition_rms_RecordStore, Cls::javax_microedition_rms_RecordEnumerationImpl}) {
        const int32_t id = classTable().idOf(cls);
        Object* object = ObjectFactory(id);
        ASSERT_NE(object, nullptr) << clsName(cls);
        // The header carries the class id of the selected variant, so it is compared with the id
        // just looked up.
        EXPECT_EQ(object->headerWord(), header::fresh(static_cast<uint32_t>(id))) << clsName(cls);
    }
    auto* store =
        static_cast<RecordStore*>(ObjectFactory(classTable().idOf(Cls::javax_microedition_rms_RecordStore)));
    // The factory only makes the object. No open has given it a path or a list of ids, and getSize
    // still has to return.
    EXPECT_EQ(store->getSize(), 0) << "a store without its constructor body reports and goes on";
    // The creators outlive the test, so both are taken out again for the tests that follow.
    registerObjectCreator(Cls::javax_microedition_rms_RecordStore, nullptr);
    registerObjectCreator(Cls::javax_microedition_rms_RecordEnumerationImpl, nullptr);
}

KELVRA_BOTH_VARIANTS(RecordStoreTest);

} // namespace
} // namespace kelvra::test
