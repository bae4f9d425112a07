/*
 * Runs the start-up sequence against data archives written for each test and then inspects the
 * static block it fills. Start-up loads the string pool first and stops with a message if that
 * fails; otherwise it goes on to the screen constants, the library statics and the hooks that
 * other layers plug in, with Runtime made last. The archive, hooks and root sources must therefore
 * be in place before StaticInitialiser is called. Other tests cover the two programs' tile sizes,
 * which statics survive a collection, and what clearing the block forgets.
 */
#include "classlib/vm/StaticInitialiser.h"

#include <string>
#include <vector>

#include "classlib/io/PrintStream.h"
#include "classlib/lang/Boolean.h"
#include "classlib/lang/SystemStatics.h"
#include "classlib/lcdui/FontCache.h"
#include "classlib/midlet/MIDlet.h"
#include "classlib/util/Hashtable.h"
#include "classlib/vm/LibraryServices.h"
#include "runtime/StringPool.h"
#include "runtime/lang/Runtime.h"
#include "runtime/platform/Variant.h"
#include "tests/classlib/io/FilesFixture.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/StringPoolTable.h"

namespace kelvra::test {
namespace {

class StaticInitialiserTest : public FilesFixture {
  protected:
    void installSampleDataSet() { tools::buildSampleDataSet(KELVRA_SOURCE_DIR).writeTo(dataFolder()); }
    // An archive with nothing but the string pool is enough for start-up to succeed, so tests that
    // don't need the sample data use this shorter way.
    void installPool(const std::vector<std::u16string>& strings) {
        installArchive({{"constants.bin", tools::writeConstantsBin(strings)}});
    }
    // Gives an empty list both for a pool of no strings and for no pool at all. Check stringPool()
    // itself where the difference matters.
    static std::vector<std::u16string> poolTexts() {
        std::vector<std::u16string> texts;
        if (ObjectArray* pool = stringPool())
            for (int32_t i = 0; i < pool->length(); ++i)
                texts.push_back(units(static_cast<String*>((*pool)[i])));
        return texts;
    }
};

TEST_F(StaticInitialiserTest, StartsFromTheSampleDataSet) {
    installSampleDataSet();
    StaticInitResult result = StaticInitialiser();
    // An assertion, because what follows reads statics that exist only after a successful start.
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(result.message, "");

    // The pool is the table in the repository, entry by entry, and never collectable.
    std::vector<tools::StringPoolEntry> table =
        tools::loadStringPoolTable(fs::path(KELVRA_SOURCE_DIR) / "data" / "string_pool.tsv");
    ObjectArray* pool = stringPool();
    ASSERT_NE(pool, nullptr);
    // The lengths must agree before the loop, which uses the numbers from the table as indexes
    // into the pool.
    ASSERT_EQ(pool->length(), static_cast<int32_t>(table.size()));
    for (const tools::StringPoolEntry& entry : table) {
        auto* text = static_cast<String*>((*pool)[entry.number]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(units(text), entry.text) << entry.number;
        EXPECT_FALSE(text->isCollectable()) << entry.number;
    }
    EXPECT_EQ(units(StringLiteralPool(pool::kEmpty)), u"");
    EXPECT_EQ(units(StringLiteralPool(pool::kPathSeparator)), u"\\");
    // None of these three strings may contain a slash of either kind, so that a name put together
    // from them gains no path separator.
    for (int32_t n : {pool::kRecordStorePrefix, pool::kRecordStoreSuffix, pool::kRecordNumberSeparator}) {
        std::u16string text = units(StringLiteralPool(n));
        EXPECT_EQ(text.find_first_of(u"\\/"), std::u16string::npos) << n;
    }

    // The class initialisers ran.
    StaticClass& block = getStaticClass();
    EXPECT_EQ(block.classes, &classTable());
    ASSERT_NE(block.system.out, nullptr);
    // Both names stand for one stream object, not for two that happen to write to the same place.
    EXPECT_EQ(block.system.out, block.system.err);
    EXPECT_EQ(units(System_getProperty(StringLiteralPool(pool::kSystemPropertyKey))), u"Kelvra");
    ASSERT_NE(block.boolean.TRUE, nullptr);
    EXPECT_EQ(block.boolean.TRUE->value, 1);
    EXPECT_EQ(block.boolean.FALSE->value, 0);
    EXPECT_NE(java_lang_Runtime::getRuntime(), nullptr);

    // The factory and the image reader are in place.
    OperandStackN<2> stack;
    // The test never installs the factory itself, so getting an object here shows that start-up
    // did.
    stack.newByClassId(Cls::java_util_Vector);
    Object* vector = stack.popRef();
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->classId(), classTable().idOf(Cls::java_util_Vector));

    // The MIDlet reads its properties from the same archive.
    auto* midlet = newObject<javax_microedition_midlet_MIDlet>();
    // init comes before getAppProperty, which is then expected to find the version in the sample
    // archive.
    midlet->init();
    EXPECT_EQ(units(midlet->getAppProperty(StringLiteralPool(pool::kVersionProperty))), u"1.0.0");
}

TEST_F(StaticInitialiserTest, ScreenConstantsFollowThePictureSize) {
    installSampleDataSet();
    ASSERT_TRUE(StaticInitialiser());
    const ScreenStatics& s = getStaticClass().screen;
    // The expected numbers are those of a 640 by 480 picture, and they fit together: menuBoxY 120
    // plus menuBoxHeight 320 is menuBoxBottom 440, the menu box of 620 leaves 10 on either side,
    // and the popup box of 610 leaves 15. fixedSpeed200 is 200 times 256, which is 51200.
    struct Case {
        const char* name;
        int32_t value;
        int32_t expected;
    } cases[] = {
        {"tileSize", s.tileSize, 32},
        {"viewWidth", s.viewWidth, 640},
        {"viewHeight", s.viewHeight, 480},
        {"gameScreenWidth", s.gameScreenWidth, 640},
        {"gameScreenHeight", s.gameScreenHeight, 480},
        {"launcherCellWidth", s.launcherCellWidth, 640},
        {"fixedSpeed200", s.fixedSpeed200, 51200},
        {"halfWidth", s.halfWidth, 320},
        {"quarterWidth", s.quarterWidth, 160},
        {"bottomTextY", s.bottomTextY, 467},
        {"menuBoxWidth", s.menuBoxWidth, 620},
        {"menuBoxHeight", s.menuBoxHeight, 320},
        {"menuBoxBottom", s.menuBoxBottom, 440},
        {"menuBoxX", s.menuBoxX, 10},
        {"menuBoxY", s.menuBoxY, 120},
        {"menuTitleY", s.menuTitleY, 80},
        {"popupBoxWidth", s.popupBoxWidth, 610},
        {"popupCentreY", s.popupCentreY, 210},
        {"popupBoxX", s.popupBoxX, 15},
        {"loadingBarX", s.loadingBarX, 144},
        {"loadingBarY", s.loadingBarY, 340},
        {"loadingSpriteBarY", s.loadingSpriteBarY, 370},
        {"loadingSpriteBarYCopy", s.loadingSpriteBarYCopy, 370},
        {"rightMargin", s.rightMargin, 620},
        {"bottomMargin", s.bottomMargin, 460},
        {"leftMargin", s.leftMargin, 10},
        {"middleBandTop", s.middleBandTop, 260},
        {"middleBandBottom", s.middleBandBottom, 280},
        {"rightMargin30", s.rightMargin30, 610},
        {"lowerBandHeight", s.lowerBandHeight, 175},
        {"wideMargin", s.wideMargin, 630},
        {"pictureWidthE", s.pictureWidthE, 640},
        {"pictureHeightE", s.pictureHeightE, 480},
        // No world tables yet: the saved-game sizes stay 0 rather than describing a wrong layout.
        {"saveStatsOffset", s.saveStatsOffset, 0},
        {"saveRecordLength", s.saveRecordLength, 0},
    };
    // Expectations rather than assertions, so one run reports all the constants that are off.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

// Each program's start-up gives the tile static its own tile: kelvra_qvga's world is 16-pixel tiles from
// the first frame, not only once a level sets it.
TEST_F(StaticInitialiserTest, EachProgramsStartUpGivesTheTileStaticItsTile) {
    const Variant& before = currentVariant();
    // A copy, not a reference: staticInitHooks() gives access to the live hooks, and initialising
    // a program's statics may replace them. They are assigned back at the end.
    const StaticInitHooks savedHooks = staticInitHooks();
    const struct {
        const Variant& program;
        int32_t tile, width;
        tools::PoolNumbering data;
    } programs[] = {{vgaVariant(), 32, 640, tools::PoolNumbering::vga},
                    {qvgaVariant(), 16, 320, tools::PoolNumbering::qvga}};
    for (const auto& p : programs) {
        // The data set is rewritten for each program with that program's own pool numbering, and
        // both it and the variant must be in place before the statics are initialised.
        tools::buildSampleDataSet(KELVRA_SOURCE_DIR, p.data).writeTo(dataFolder());
        selectVariant(p.program);
        std::string why;
        EXPECT_TRUE(libraryServices().initialiseStatics(why)) << p.program.program << ": " << why;
        EXPECT_EQ(getStaticClass().screen.tileSize, p.tile) << p.program.program;
        EXPECT_EQ(getStaticClass().screen.gameScreenWidth, p.width) << p.program.program;
    }
    // Hooks and variant are global, so both go back to what they were before the loop.
    staticInitHooks() = savedHooks;
    selectVariant(before);
}

// What the hooks saw, in the order they ran.
std::vector<std::string> g_events;
// Made by the worldConstantTables hook and handed out by perLevelTable. The test resets it first,
// so an array from an earlier run can't be taken for this run's.
IntArray* g_perLevel = nullptr;

// The hooks capture nothing, so they report through the global list. Comparing the whole list at
// the end checks the order of the hooks and the state each one saw in a single step.
void note(const std::string& event) {
    g_events.push_back(event);
}
std::string number(int32_t value) {
    return std::to_string(value);
}

TEST_F(StaticInitialiserTest, HooksRunInTheirPlacesAndSeeWhatCameBefore) {
    installSampleDataSet();
    g_events.clear();
    g_perLevel = nullptr;
    StaticInitHooks& hooks = staticInitHooks();
    // By now the tile and view sizes, the string pool and the root table must be ready, since this
    // hook may use them to build its own tables.
    hooks.worldConstantTables = [] {
        const StaticClass& b = getStaticClass();
        note("world tile=" + number(b.screen.tileSize) + " view=" + number(b.screen.viewWidth) + "x" +
             number(b.screen.viewHeight) + " copy=" + number(b.screen.gameScreenWidth) + " pool=" +
             number(stringPool() ? stringPool()->length() > 0 : 0) + " roots=" + number(b.roots.size() > 0));
        // The saved-game sizes stay 0 when there are no world tables. With this array in place
        // spriteStaticInit finds them at 63 and 147.
        g_perLevel = newIntArray(7);
        // Whatever a hook sets in the field zeroed next does not survive.
        getStaticClass().screen.clearedBeforeLibrary = 99;
    };
    hooks.perLevelTable = [] { return static_cast<Array*>(g_perLevel); };
    hooks.libraryStaticInit = [] {
        note("library cleared=" + number(getStaticClass().screen.clearedBeforeLibrary));
    };
    // Runs before the menu constants are worked out, so the box width still reads 0 here.
    hooks.entityConstantTables = [] {
        note("entities menuBox=" + number(getStaticClass().screen.menuBoxWidth));
    };
    // The System and Boolean statics and most of the screen constants are ready at this point, but
    // pictureWidthE is not: it is filled in after the hooks, which makes it a marker for the end
    // of the sequence.
    hooks.spriteStaticInit = [] {
        const StaticClass& b = getStaticClass();
        note("sprite system=" + number(b.system.out != nullptr) +
             " TRUE=" + number(b.boolean.TRUE != nullptr) + " save=" + number(b.screen.saveStatsOffset) +
             "/" + number(b.screen.saveRecordLength) + " wide=" + number(b.screen.wideMargin) +
             " last=" + number(b.screen.pictureWidthE));
    };
    hooks.soundChannelDefaults = [] { note("sound last=" + number(getStaticClass().screen.pictureWidthE)); };
    hooks.tileLayerDefaults = [] {
        note("tiles last=" + number(getStaticClass().screen.pictureWidthE) +
             " runtime=" + number(java_lang_Runtime::getRuntime() != nullptr));
    };
    // A Runtime left from an earlier test would make the last hook report runtime=1, so it is
    // cleared to show that this start-up has not made one yet.
    java_lang_Runtime::currentRuntime = nullptr;

    ASSERT_TRUE(StaticInitialiser());
    // A 0 in these lines mostly means "not set yet", so moving a step in start-up changes the
    // text. The exception is cleared=0, which shows that the 99 stored by the first hook was wiped
    // before the library hook ran.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "world tile=32 view=640x480 copy=640 pool=1 roots=1",
                            "library cleared=0",
                            "entities menuBox=0",
                            "sprite system=1 TRUE=1 save=63/147 wide=630 last=0",
                            "sound last=0",
                            "tiles last=0 runtime=0",
                        }));
    EXPECT_EQ(getStaticClass().screen.pictureWidthE, 640);
    EXPECT_NE(java_lang_Runtime::getRuntime(), nullptr) << "Runtime comes last";
}

TEST_F(StaticInitialiserTest, AHookThatLeavesAnExceptionDoesNotStopStartUp) {
    installSampleDataSet();
    // The hook returns normally with an exception pending, the way library code fails. Start-up
    // has to notice it, print which step it came from and clear it before going on.
    staticInitHooks().entityConstantTables = [] { throwNew(Cls::java_lang_RuntimeException); };
    // Capturing has to begin before start-up, because the report is printed while it runs.
    testing::internal::CaptureStdout();
    StaticInitResult result = StaticInitialiser();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result);
    EXPECT_EQ(pendingException(), nullptr);
    EXPECT_NE(printed.find("entity constant tables"), std::string::npos) << printed;
    EXPECT_NE(getStaticClass().boolean.TRUE, nullptr);
}

TEST_F(StaticInitialiserTest, WithoutItsStringPoolStartUpStopsWithAMessage) {
    struct Case {
        const char* what;
        std::optional<Bytes> archive; // none: no data.bar at all
        const char* reason;
    };
    // The file begins with a four-byte count, high byte first, so byte 3 is its lowest. Changing
    // it from 3 to 4 makes the file promise one string more than it holds.
    Bytes shortPool = tools::writeConstantsBin({u"a", u"b", u"c"});
    shortPool[3] = 4; // the count says four strings
    // Four bytes must not make a pool array of hundreds of millions of strings.
    const Bytes hugeCount = {0x26, 0xFF, 0x00, 0x00, 0x00, 0x01, 'a'};
    // The last two rows deal with the count itself: two bytes are too few for it, and FF FF FF FE
    // read as a signed number is -2.
    std::vector<Case> cases = {
        {"no archive", std::nullopt, "is missing. Build it with ./run.sh, or write it with: "},
        {"no entry", archiveOf({{"app.jad", bytes("a: b")}}), "no \"/constants.bin\""},
        {"short pool", archiveOf({{"constants.bin", shortPool}}), "holds 3 of its 4 strings"},
        {"count beyond the file", archiveOf({{"constants.bin", hugeCount}}),
         "holds a count 654245888 that its 3 bytes cannot hold"},
        {"no count", archiveOf({{"constants.bin", bytes("ab")}}), "ends before its count"},
        {"negative count", archiveOf({{"constants.bin", {0xFF, 0xFF, 0xFF, 0xFE}}}), "bad count -2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the archive of the previous case, which the "no archive" case in particular
        // must not find.
        fs::remove(archivePath());
        if (c.archive) installArchiveBytes(*c.archive);
        testing::internal::CaptureStdout();
        StaticInitResult result = StaticInitialiser();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(result);
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
        // The message has to name the archive twice, by the path the program uses and by the real
        // path on the host, so that a reader can find the file.
        EXPECT_NE(result.message.find(archiveDevicePath()), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(archivePath().string()), std::string::npos) << result.message;
        // Just the missing archive gets the command that writes one, with the folder it belongs
        // in. In the other cases the file exists and the reason given is about its contents.
        if (!c.archive) {
            const std::string build = "kelvra-data " + archivePath().parent_path().string();
            EXPECT_NE(result.message.find(build), std::string::npos) << result.message;
        }
        EXPECT_NE(printed.find(result.message), std::string::npos) << "the message is printed too";
        // After a failure the pool must be null, not an array with some entries filled, so that
        // code testing stringPool() sees that nothing was loaded.
        EXPECT_EQ(stringPool(), nullptr) << "no half-loaded pool";
        EXPECT_EQ(pendingException(), nullptr);
        EXPECT_EQ(getStaticClass().boolean.TRUE, nullptr) << "nothing after the pool ran";
    }
}

TEST_F(StaticInitialiserTest, AnEmptyPoolIsAValidPool) {
    // A count of 0 is well formed. The result is an array of length 0, which differs from the null
    // pool that a failed start leaves.
    installPool({});
    ASSERT_TRUE(StaticInitialiser());
    ASSERT_NE(stringPool(), nullptr);
    EXPECT_EQ(stringPool()->length(), 0);
}

// A later layer's statics, joined to the root table through a source.
struct GameStatics {
    Object* heldOnlyHere = nullptr;
    IntArray* table = nullptr;
} g_game;

// Registers the addresses of the fields, not their present values, so objects stored in them after
// start-up are found as well.
void gameRoots(StaticRootTable& table) {
    table.add(&g_game.heldOnlyHere);
    table.add(&g_game.table);
}

// Kept out of line so that its temporaries live in a frame that is gone by the time the test
// collects. Inlined, the address of the garbage object could linger in the test's own frame and
// look like a reference to a collector that scans the stack.
[[gnu::noinline]] void storeGarbageAndStatics() {
    newObject<java_lang_Boolean>(true); // garbage
    g_game.heldOnlyHere = newObject<java_lang_Boolean>(true);
    g_game.table = newIntArray(3);
}

TEST_F(StaticInitialiserTest, TheRootTableKeepsStaticsAndThePoolAliveThroughACollection) {
    installPool({u"zero", u"one", u"a longer literal that lives outside the object", u""});
    // Added twice on purpose: the count of roots below allows for its two fields once.
    addStaticRootSource(gameRoots);
    addStaticRootSource(gameRoots);
    ASSERT_TRUE(StaticInitialiser());

    const StaticClass& block = getStaticClass();
    const char* begin = reinterpret_cast<const char*>(&block);
    const char* end = begin + sizeof block;
    size_t inBlock = 0;
    // Sorts the roots by address. Those from begin up to but not including end are fields of the
    // static block itself, and the others belong to statics kept elsewhere.
    for (void* const* field : block.roots) {
        ASSERT_NE(field, nullptr);
        const char* address = reinterpret_cast<const char*>(field);
        if (address >= begin && address < end) ++inBlock;
    }
    EXPECT_EQ(inBlock, 10u) << "every reference field of the block";
    // That makes 14 roots. Had the repeated source been run twice there would be 16.
    EXPECT_EQ(block.roots.size(), 10u + 2 + 2) << "the pool, Runtime, and the source's two, once";

    storeGarbageAndStatics();
    // The addresses are kept in hidden form so that the test's own variables don't count as
    // references. What survives then does so because of the root table.
    HiddenAddress held(g_game.heldOnlyHere), table(g_game.table), pool(stringPool());
    // The long literal is followed separately, since it hangs from the pool array and not directly
    // from a root.
    HiddenAddress literal((*stringPool())[2]);
    const uint64_t before = manager().collectionCount();
    const int32_t objects = manager().objectCount();
    collect();
    // Confirms that a collection really took place; without one the survival checks below would
    // pass without proving anything.
    EXPECT_EQ(manager().collectionCount(), before + 1);
    EXPECT_LT(manager().objectCount(), objects) << "garbage was freed";
    EXPECT_TRUE(registered(held));
    EXPECT_TRUE(registered(table));
    EXPECT_TRUE(registered(pool));
    EXPECT_TRUE(registered(literal));
    // Being registered is not enough: the texts are read back as well, to show that the contents
    // of the strings came through the collection intact.
    EXPECT_EQ((std::vector<std::u16string>{u"zero", u"one", u"a longer literal that lives outside the object",
                                           u""}),
              poolTexts());
    EXPECT_EQ(units(StringLiteralPool(2)), u"a longer literal that lives outside the object");

    // The list of sources is global, so a later start-up would otherwise register these fields
    // again. Emptying g_game afterwards drops pointers to objects that will not outlast this test.
    removeStaticRootSource(gameRoots);
    g_game = {};
}

// The fonts end with the static block, so a new run (new pools) never sees the last run's objects.
TEST_F(StaticInitialiserTest, ClearingTheBlockForgetsTheFonts) {
    installPool({u"zero"});
    ASSERT_TRUE(StaticInitialiser());
    // Asking for the default font creates it, so the nulls checked below show that clearing
    // removed something that was really there.
    ASSERT_NE(FontCache::getDefaultFont(), nullptr);
    clearStaticClass();
    EXPECT_EQ(fontStatics().defaultFont, nullptr);
    EXPECT_EQ(fontStatics().fontCache, nullptr);
}

} // namespace
} // namespace kelvra::test
