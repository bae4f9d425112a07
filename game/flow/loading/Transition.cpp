/*
 * Runs loads that are spread over many frames, one numbered step a call, and switches the game
 * state when the last step is done. TransitionStart resets the shared transition state,
 * LoadStepDriver sends each step to the routine of its kind and counts it, and TransitionEnd acts
 * only once loadDone is set. A failing routine records what failed through LoadFailureDetail and
 * returns false, which stops the load until a new start. The start-up kind's steps are here too,
 * and they depend on their order, since the font pack stays open from step 1 to step 4.
 */
#include "game/flow/loading/Transition.h"

#include "classlib/io/ResourceArchive.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/loading/LevelLoad.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Program.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kStartupSteps = 6;
// The fonts keep palettes 0 to 2 cached and their raw data for the others.
constexpr int32_t kFontPaletteMask = 7;
// The slots and the pack entries run in opposite order: font 1 is entry 2 and font 2 is entry 1.
constexpr int32_t kFont1Slot = 1, kFont2Slot = 2;
constexpr int32_t kFontPackMap = 0, kFontPackFont2 = 1, kFontPackFont1 = 2;
constexpr int32_t kTitleImageSlot = 0, kTitlePicture = 0;

// The text lives in a function-local static, so it is built at first use. LoadStepDriver empties
// it before each step it runs.
std::string& failureDetail() {
    static std::string detail;
    return detail;
}

std::string packText(int32_t constant) {
    String* name = StringLiteralPool(constant);
    return name ? toCText(name) : "?";
}

// Always returns false, so a step can record its failure and return in one statement.
bool fail(const std::string& what) {
    LoadFailureDetail(what);
    return false;
}

// A null array or a slot outside it is skipped without a report, and the value is then not kept.
void storeSlot(ObjectArray* slots, int32_t n, Object* value) {
    if (slots && n >= 0 && n < slots->length()) (*slots)[n] = value;
}

Object* slotOf(ObjectArray* slots, int32_t n) {
    return slots && n >= 0 && n < slots->length() ? (*slots)[n] : nullptr;
}

// The six steps of the start-up load: the texts, then the two fonts a pack step at a time, then the title
// picture.
bool startupStep(cGame*, int32_t step) {
    FlowStatics& f = flow();
    const std::string fonts = packText(pool::kPackFonts);
    switch (step) {
    case 0:
        // Without a game instance, language 0 is used. A failure has already recorded its pack
        // name by the time this returns.
        if (!LanguageTextPackLoad(f.canvas.gameInstance ? f.canvas.gameInstance->languageIndex : 0))
            return false;
        f.menus.menuTextsLoaded = 1;
        return true;
    case 1:
        PackOpen(StringLiteralPool(pool::kPackFonts));
        // PackOpen is judged by the pack name it leaves set. The pack is not closed here, because
        // steps 2 and 3 read from it.
        return packStatics().packName ? true : fail("pack \"" + fonts + "\"");
    case 2: {
        // Both fonts must load before either is stored, so a failure leaves the slots as they
        // were.
        ASprite* font1 = PackSpriteLoadDefault(kFontPackFont1, kFontPaletteMask, true, false);
        if (!font1) return fail("pack \"" + fonts + "\" entry 2");
        ASprite* font2 = PackSpriteLoadDefault(kFontPackFont2, kFontPaletteMask, true, false);
        if (!font2) return fail("pack \"" + fonts + "\" entry 1");
        storeSlot(f.canvas.fontSlots, kFont1Slot, font1);
        storeSlot(f.canvas.fontSlots, kFont2Slot, font2);
        return true;
    }
    case 3: {
        // The map is read once and shared by both fonts. Its type is tested first because the cast
        // below makes no check of its own.
        Object* map = PackReadEntryArray(kFontPackMap);
        if (!map || !instanceOf(map, Cls::ShortArray)) return fail("pack \"" + fonts + "\" entry 0");
        for (int32_t slot : {kFont1Slot, kFont2Slot})
            if (auto* font = static_cast<ASprite*>(slotOf(f.canvas.fontSlots, slot)))
                font->setCharMap(static_cast<ShortArray*>(map));
        return true;
    }
    case 4:
        PackStreamClose();
        dropPendingException();
        return true;
    case 5: {
        // The title picture is not essential: a missing one leaves its place empty.
        PackOpen(StringLiteralPool(pool::kPackTitle));
        ByteArray* png = PackReadEntry(kTitlePicture);
        Image* image = png && png->length() > 0 ? Image::createImage(png, 0, png->length()) : nullptr;
        // Exceptions are dropped after the read and again after the close, so a bad picture cannot
        // make this step fail or leave an exception pending for later code.
        dropPendingException();
        PackStreamClose();
        dropPendingException();
        if (!image)
            DebugPrintf("The title picture (pack \"%s\" entry 0) could not be read: its place stays empty\n",
                        packText(pool::kPackTitle).c_str());
        storeSlot(f.canvas.imageSlots, kTitleImageSlot, image);
        return true;
    }
    default:
        return true;
    }
}

bool runStep(cGame* game) {
    const TransitionState& t = flow().transition;
    switch (t.loadKind) {
    case kLoadKindStartup:
        return startupStep(game, t.loadStep);
    case kLoadKindLevel:
        return LoadStepDispatcher(game, t.loadStep);
    case kLoadKindRelease:
        return ReleaseStepDispatcher(game);
    case kLoadKindMode1:
        return Mode1LoadStepDispatcher(game, t.loadStep);
    case kLoadKindReleaseMode1:
        return ReleaseStepDispatcherMode1(game);
    case kLoadKindRestart:
        return RestartStepDispatcher(game);
    default:
        // Kinds without a step list only count their steps.
        return true;
    }
}

} // namespace

int32_t LoadStepCountOf(int32_t kind, int32_t previousCount) {
    switch (kind) {
    case kLoadKindStartup:
        return kStartupSteps;
    case kLoadKindLevel:
        return 83;
    case kLoadKindRelease:
        return 18;
    case kLoadKindMode1:
        return 1000; // replaced at step 1 by the level's own count
    case kLoadKindReleaseMode1:
        return 10;
    case kLoadKindRestart:
        return 101;
    default:
        return previousCount;
    }
}

// All progress flags are cleared before the kind's own preparation. An unlisted kind takes over
// the step count of the load before it, which is why the old count is passed in.
void TransitionStart(int32_t kind) {
    TransitionState& t = flow().transition;
    t.loadDone = 0;
    t.loadFailed = 0;
    t.loadActive = 1;
    t.loadStep = 0;
    t.loadKind = kind;
    t.loadStepCount = LoadStepCountOf(kind, t.loadStepCount);
    if (kind == kLoadKindMode1) Mode1StageReset();
    // These loads run at once inside the start and are not among the counted steps, so the bar
    // does not show them.
    if (kind == kLoadKindRestart) {
        MenuSpritesLoad();
        InterfaceLayoutLoad();
        t.restartPhase = 0;
    }
}

bool TransitionEnd() {
    if (gameValues().gameStates.retryPopupOnTransition) return TransitionEndQvga();
    return TransitionSwitch();
}

bool TransitionSwitch() {
    TransitionState& t = flow().transition;
    if (!t.loadActive || !t.loadDone) return false;
    if (t.stateAfterLoad == kStateLoading) {
        // A release that leads into the loading state goes on there with the level's load towards play.
        TransitionStart(kLoadKindLevel);
        // This has to follow the start and replace the loading state; otherwise the end of the
        // level's load would come back here and start the same load again.
        t.stateAfterLoad = kStatePlay;
        t.transitionStyle = 0;
        return true;
    }
    // The state is requested before stateAfterLoad is reset to -1, and clearing loadActive makes a
    // second call return false.
    StateRequest(t.stateAfterLoad);
    t.stateAfterLoad = -1;
    t.loadActive = 0;
    t.transitionStyle = 0;
    return true;
}

void LoadStepDriver(cGame* game) {
    TransitionState& t = flow().transition;
    // A stopped load runs nothing more; only a new TransitionStart goes on.
    if (t.loadFailed) return;
    // Text left by an earlier step would otherwise be reported as the cause of this one's failure.
    failureDetail().clear();
    if (!runStep(game)) {
        const int32_t kind = t.loadKind, step = t.loadStep;
        t.loadActive = 0;
        t.loadFailed = 1;
        const std::string& detail = failureDetail();
        DebugPrintf("Load kind %d stopped: step %d failed%s%s\n", kind, step, detail.empty() ? "" : ": ",
                    detail.c_str());
        // Only the start-up load ends the program. For the other kinds the program runs on, with
        // loadActive cleared so that TransitionEnd refuses to switch.
        if (kind == kLoadKindStartup)
            stopProgram(EssentialDataMessage(detail.empty() ? "the start-up data" : detail));
        return;
    }
    // After the last step the kind's routine above still runs on each further call, so step
    // routines must cope with a step number equal to the count. The counter itself no longer
    // moves.
    if (t.loadDone) return;
    t.loadStep += 1;
    // For a start-up load of 6 steps, the sixth call runs step 5, raises loadStep to 6 and marks
    // the load done.
    if (t.loadStep >= t.loadStepCount) {
        flow().overlays.key17ActionBlocked = 0;
        t.loadDone = 1;
        // kelvra_qvga has no stylus, and its keys stay as they were.
        if (!gameValues().flowForks.qvgaFlow) PointerResetAll();
    }
}

// The pack's name is the prefix joined to the language's code. Loading raises no error of its own
// here, since a pending exception is dropped, so the text count decides whether it worked.
bool LanguageTextPackLoad(int32_t languageIndex) {
    String* prefix = StringLiteralPool(pool::kSlash);
    String* code = zrtext::getPooledString(languageIndex);
    String* name = prefix && code ? prefix->concat(code) : nullptr;
    if (!name) return fail("the language text pack");
    PackLoadTextPack(name, 0);
    dropPendingException();
    if (textStatics().textCount <= 0) return fail("pack \"" + toCText(name) + "\" entry 0");
    return true;
}

// The first detail of a step wins. The routine nearest to the failure speaks first, and a vaguer
// report from its caller does not replace it.
void LoadFailureDetail(const std::string& detail) {
    if (failureDetail().empty()) failureDetail() = detail;
}

std::string EssentialDataMessage(const std::string& what) {
    return "The game data (" + what + ") could not be read from " + ResourceArchiveLocation() +
           ". Run kelvra-data to rebuild the data set.";
}

} // namespace kelvra
