#include "classlib/vm/StaticInitialiser.h"

#include <cstdarg>
#include <cstdio>

#include "classlib/io/DataInputStream.h"
#include "classlib/io/File.h"
#include "classlib/io/FileNatives.h"
#include "classlib/io/ResourceArchive.h"
#include "classlib/lang/Boolean.h"
#include "classlib/lang/SystemStatics.h"
#include "classlib/lcdui/ImageResources.h"
#include "classlib/midlet/MIDlet.h"
#include "classlib/vm/ObjectFactory.h"
#include "classlib/vm/StaticClass.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/ArgumentChecks.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

std::string format(const char* text, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* text, ...) {
    char line[512];
    va_list args;
    va_start(args, text);
    vsnprintf(line, sizeof line, text, args);
    va_end(args);
    return line;
}

bool fail(std::string* failure, const std::string& why) {
    clearPendingException();
    setStringPool(nullptr);
    if (failure) *failure = why;
    return false;
}

// The class initialisers raise nothing; should a hook leave an exception behind, it is reported and
// dropped so that it cannot surface in unrelated code later.
void run(void (*hook)(), const char* step) {
    if (hook) hook();
    if (!exceptionPending(0)) return;
    DebugPrintf("static initialiser: %s left an exception pending; dropped\n", step);
    clearPendingException();
}

// Halving as an arithmetic shift.
constexpr int32_t half(int32_t value) {
    return value >> 1;
}

// The layout constants that need only the picture size (W x H).
void setFirstLayoutConstants(ScreenStatics& s, int32_t w, int32_t h) {
    s.launcherCellWidth = w;
    s.launcherCellHeight = h;
    s.fixedSpeed200 = 51200;
    s.halfWidth = half(w);
    s.quarterWidth = half(w - half(w));
    s.bottomTextY = h - 13;
    s.pictureWidthB = w;
    s.pictureHeightB = h;
    s.menuBoxWidth = w - 20;
    s.menuBoxHeight = h - 160;
    s.menuBoxBottom = h - 40;
    s.menuBoxX = half(w - s.menuBoxWidth);
    s.menuBoxY = s.menuBoxBottom - s.menuBoxHeight;
    s.menuTitleY = s.menuBoxY - 40;
    s.popupBoxWidth = w - 30;
    s.popupCentreY = half(h) - 30;
    s.popupBoxX = half(w - s.popupBoxWidth);
}

void setSavedGameSizes(ScreenStatics& s, Array* (*perLevelTable)()) {
    Array* table = perLevelTable ? perLevelTable() : nullptr;
    if (!table) {
        // Without the world's tables there is no saved-game layout; 0 tells the reader so.
        if (perLevelTable) DebugPrintf("static initialiser: no per-level table; saved-game sizes left 0\n");
        return;
    }
    s.saveStatsOffset = 4 * table->length() + 35;
    s.saveRecordLength = 4 * table->length() + 119;
}

void setFurtherLayoutConstants(ScreenStatics& s, int32_t w, int32_t h) {
    s.loadingBarX = half(w - 351);
    s.loadingBarY = h - 140;
    s.loadingSpriteBarY = h - 110;
    s.loadingSpriteBarYCopy = h - 110;
    s.rightMargin = w - 20;
    s.bottomMargin = h - 20;
    s.leftMargin = half(w - (w - 20));
    s.middleBandTop = half(h) + 20;
    s.middleBandBottom = half(h) + 40;
    s.rightMargin30 = w - 30;
    s.lowerBandHeight = h - (half(h) + 40) - 25;
    s.rightMarginB = w - 20;
    s.pictureHeightC = h;
    s.wideMargin = w - 10;
    s.pictureWidthD = w;
    s.pictureHeightD = h;
}

} // namespace

StaticInitHooks& staticInitHooks() {
    static StaticInitHooks hooks;
    return hooks;
}

bool LoadStringConstants(std::string* failure) {
    String* name = String::initFromCString("/constants.bin");
    java_io_InputStream* stream = name ? getResourceAsStream(name) : nullptr;
    if (!stream) {
        reportCheck("/constants.bin");
        return fail(failure, "there is no \"/constants.bin\" in the game data archive");
    }
    java_io_DataInputStream* data = java_io_DataInputStream::create(stream);
    if (!data) return fail(failure, "no memory for the reader");
    const int32_t count = data->readInt();
    if (exceptionPending(0)) return fail(failure, "\"/constants.bin\" ends before its count");
    if (count < 0) return fail(failure, format("\"/constants.bin\" holds a bad count %d", count));
    // Every string takes at least its two length bytes: a count the rest of the file cannot hold is
    // damage, and must not size the pool array (four bytes could otherwise ask for gigabytes).
    const int32_t left = data->available();
    if (count > left / 2)
        return fail(failure,
                    format("\"/constants.bin\" holds a count %d that its %d bytes cannot hold", count, left));
    ObjectArray* pool = newObjectArray(classTable().classById(classTable().idOf(Cls::String)), count);
    if (!pool) return fail(failure, format("no memory for %d pooled strings", count));
    setStringPool(pool);
    for (int32_t i = 0; i < count; ++i) {
        String* text = java_io_DataInputStream::readUTF(data);
        if (exceptionPending(0) || !text)
            return fail(failure, format("\"/constants.bin\" holds %d of its %d strings", i, count));
        // Literals live as long as the program.
        text->setCollectable(false);
        (*pool)[i] = text;
    }
    return true;
}

namespace {

// The program a data set was made for, as its app.jad names it; empty when it names none.
std::string dataSetProgram() {
    String* jad = readAppJad();
    clearPendingException();
    if (!jad) return {};
    const std::string text = toCText(jad);
    constexpr std::string_view key = "Kelvra-Program:";
    for (size_t pos = 0; pos < text.size();) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        const std::string_view line = std::string_view(text).substr(pos, eol - pos);
        if (line.starts_with(key)) {
            std::string_view value = line.substr(key.size());
            while (!value.empty() && static_cast<unsigned char>(value.front()) <= ' ')
                value.remove_prefix(1);
            while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ')
                value.remove_suffix(1);
            return std::string(value);
        }
        pos = eol + 1;
    }
    return {};
}

} // namespace

std::string DataSetProgramMismatch() {
    const std::string program = dataSetProgram();
    const char* running = currentVariant().program;
    if (program.empty() || program == running) return {};
    // Both programs read the same folder; the other's pool would name the wrong strings everywhere.
    const bool qvga = currentVariant().id == ProgramId::qvga;
    return "The game data archive " + ResourceArchiveLocation() + " is " + program + "'s, not " + running +
           "'s. Write " + running + "'s with: kelvra-data" + (qvga ? " --variant qvga " : " ") +
           ResourceArchiveDiskFolder();
}

StaticInitResult StaticInitialiser() {
    StaticInitHooks& hooks = staticInitHooks();
    // 1. A cleared block.
    clearStaticClass();
    StaticClass& block = getStaticClass();
    ObjectManager::setStaticBlockSize(static_cast<int32_t>(sizeof(StaticClass)));

    // 2. The class records, and the library's parts of the runtime.
    block.classes = &classTable();
    installObjectFactory();
    installImageResourceReader();

    // 3. The string pool, from this program's own data set. Running on without it would only trade this
    // message for many later ones.
    if (std::string mismatch = DataSetProgramMismatch(); !mismatch.empty()) {
        StaticInitResult result;
        result.message = std::move(mismatch);
        DebugPrintf("%s\n", result.message.c_str());
        return result;
    }
    std::string why;
    if (!LoadStringConstants(&why)) {
        StaticInitResult result;
        // A first start before the data set was built is the usual case: say how to build it.
        if (!javax_microedition_io_File::fileExistsByName(dataBarPath()))
            result.message = "The game data archive " + ResourceArchiveLocation() +
                             " is missing. Build it with ./run.sh, or write it with: kelvra-data " +
                             (currentVariant().id == ProgramId::qvga ? "--variant qvga " : "") +
                             ResourceArchiveDiskFolder();
        else
            result.message = "The string pool could not be loaded from " + ResourceArchiveLocation() + ": " +
                             why + ". Run kelvra-data to rebuild the data set.";
        DebugPrintf("%s\n", result.message.c_str());
        return result;
    }

    // 4. The collector's roots.
    fillStaticRootTable();

    // 5. The class initialisers and the constants between them.
    const int32_t w = hooks.pictureWidth;
    const int32_t h = hooks.pictureHeight;
    ScreenStatics& screen = block.screen;
    screen.tileSize = hooks.tileSize;
    screen.viewWidth = w;
    screen.viewHeight = h;
    screen.gameScreenWidth = w;
    screen.gameScreenHeight = h;
    run(hooks.worldConstantTables, "the world constant tables");
    screen.clearedBeforeLibrary = 0;
    run(hooks.libraryStaticInit, "the game library's initialiser");
    run(hooks.entityConstantTables, "the entity constant tables");
    setFirstLayoutConstants(screen, w, h);
    run(System_staticInit, "System's initialiser");
    java_lang_Boolean::staticInit(&block.boolean.TRUE, &block.boolean.FALSE);
    setSavedGameSizes(screen, hooks.perLevelTable);
    setFurtherLayoutConstants(screen, w, h);
    run(hooks.spriteStaticInit, "the sprite initialiser");
    run(hooks.soundChannelDefaults, "the sound channel defaults");
    run(hooks.tileLayerDefaults, "the tile layer defaults");
    screen.pictureWidthE = w;
    screen.pictureHeightE = h;
    java_lang_Runtime::staticInit();

    StaticInitResult result;
    result.ok = true;
    return result;
}

} // namespace kelvra
