#pragma once
// The static block: every static field of the library classes and the screen constants of the game, the
// table of the addresses of every static reference field (the collector's roots), the string pool and
// the class records. There is one block per run; its address never changes, and translated code reaches
// any static field through getStaticClass() and a fixed member, with no lookup by name.
//
// The static initialiser (StaticInitialiser.h) fills the block once at start-up. Statics of the layers
// above (the game library and the game) live in structs of their own; they join the root table
// through addStaticRootSource and are filled by the initialiser's hooks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/vm/Array.h"

namespace kelvra {

class ClassTable;
class ObjectManager;
class java_io_PrintStream;
class java_lang_Boolean;
class java_util_Hashtable;
class javax_microedition_io_File;
class javax_microedition_midlet_MIDlet;

// java.lang.System
struct SystemStatics {
    java_io_PrintStream* out = nullptr;
    java_io_PrintStream* err = nullptr; // the same PrintStream as out
    java_util_Hashtable* props = nullptr;
};

// java.lang.Boolean
struct BooleanStatics {
    java_lang_Boolean* TRUE = nullptr;
    java_lang_Boolean* FALSE = nullptr;
};

// The resource archive's index (ResourceArchive.h). A null archiveFile means "not loaded yet".
struct ArchiveStatics {
    javax_microedition_io_File* archiveFile = nullptr;
    ObjectArray* archiveNames = nullptr;
    IntArray* archiveOffsets = nullptr;
    // A size of -1 marks an entry whose data does not lie inside the archive.
    IntArray* archiveSizes = nullptr;
};

// javax.microedition.midlet.MIDlet
struct MidletStatics {
    javax_microedition_midlet_MIDlet* midletInstance = nullptr;
};

// The game's screen constants, derived from the picture size W x H before any game code runs. Later
// initialisers read earlier ones, so the static initialiser sets them in a fixed order between them.
struct ScreenStatics {
    // Set first; the world constant tables read them.
    int32_t tileSize = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t gameScreenWidth = 0;
    int32_t gameScreenHeight = 0;
    // Zeroed again just before the game library's initialiser.
    int32_t clearedBeforeLibrary = 0;
    // Screen layout: W, H; the launcher grid's cell.
    int32_t launcherCellWidth = 0;
    int32_t launcherCellHeight = 0;
    int32_t fixedSpeed200 = 0; // 200 in 8.8 fixed point
    int32_t halfWidth = 0;
    int32_t quarterWidth = 0;
    int32_t bottomTextY = 0;
    int32_t pictureWidthB = 0;
    int32_t pictureHeightB = 0;
    int32_t menuBoxWidth = 0;
    int32_t menuBoxHeight = 0;
    int32_t menuBoxBottom = 0;
    int32_t menuBoxX = 0;
    int32_t menuBoxY = 0;
    int32_t menuTitleY = 0;
    int32_t popupBoxWidth = 0;
    int32_t popupCentreY = 0;
    int32_t popupBoxX = 0;
    // The saved-game record: 4L + 35 and 4L + 119, L the length of the world's per-level table; both
    // stay 0 when that table does not exist.
    int32_t saveStatsOffset = 0;
    int32_t saveRecordLength = 0;
    int32_t loadingBarX = 0;
    int32_t loadingBarY = 0;
    int32_t loadingSpriteBarY = 0;
    int32_t loadingSpriteBarYCopy = 0;
    int32_t rightMargin = 0;
    int32_t bottomMargin = 0;
    int32_t leftMargin = 0;
    int32_t middleBandTop = 0;
    int32_t middleBandBottom = 0;
    int32_t rightMargin30 = 0;
    int32_t lowerBandHeight = 0;
    int32_t rightMarginB = 0;
    int32_t pictureHeightC = 0;
    int32_t wideMargin = 0;
    int32_t pictureWidthD = 0;
    int32_t pictureHeightD = 0;
    // Set last of the layout constants.
    int32_t pictureWidthE = 0;
    int32_t pictureHeightE = 0;
};

// The addresses of static reference fields. The collector reads each address and marks the object
// stored there, so a later store into a static field needs no bookkeeping.
class StaticRootTable {
  public:
    template <class T> void add(T** field) { m_entries.push_back(reinterpret_cast<void* const*>(field)); }
    void clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }
    void* const* operator[](size_t i) const { return m_entries[i]; }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

  private:
    std::vector<void* const*> m_entries;
};

struct StaticClass {
    SystemStatics system;
    BooleanStatics boolean;
    ArchiveStatics archive;
    MidletStatics midlet;
    ScreenStatics screen;

    // Filled by the static initialiser once the fields above exist.
    StaticRootTable roots;
    // The running program's class records (built when the program was chosen); null until the static
    // initialiser runs.
    ClassTable* classes = nullptr;

    // The pooled String array of StringLiteralPool.h: one field of the runtime, held for the block.
    static ObjectArray** stringPoolField();
};

// The block of the running program.
StaticClass& getStaticClass();
// The object manager of the running program; null before one exists.
ObjectManager* getObjectManager();

// Clears every field, the string pool and the Font statics, and fills the root table afresh (the first
// step of the static initialiser, and the end of a run).
void clearStaticClass();

// A later layer's statics: the source adds the address of each of its static reference fields. Sources
// are asked when the root table is filled; adding one twice changes nothing.
using StaticRootSource = void (*)(StaticRootTable& table);
void addStaticRootSource(StaticRootSource source);
void removeStaticRootSource(StaticRootSource source);

// Fills the root table: the block's own reference fields, the string pool, the runtime's singleton and
// every source's fields. The block is created with its table filled, so its own fields are roots
// from the start; a fill after adding a source adds that source's fields.
void fillStaticRootTable();

} // namespace kelvra
