/*
 * Takes the game from its first state through the splash to the loading screen. State 1 prepares
 * the tables that state 2 needs; state 2 loads its data on the enter message, then paints by the
 * state's clock until the time is up. The flow statics carry the loaded objects from enter to
 * paint: the font slots hold the logo and font 1, the image slots the two pictures. A read may
 * leave an exception pending, so the loaders test or drop it before they go on. SplashStateRun
 * holds the common sequence, and a SplashProgram supplies what differs between programs.
 */
#include "game/flow/boot/Boot.h"

#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/progress/SaveGame.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Program.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// The sine table covers a quarter turn of 64 steps, both ends included.
constexpr int32_t kSineTableLength = 65;
constexpr int32_t kImageSlots = 3, kFontSlots = 4;
// These two index the font slots and the next two the image slots, so the value 1 in both pairs
// does not clash.
constexpr int32_t kLogoSlot = 0, kFont1Slot = 1;
constexpr int32_t kSplash2Slot = 1, kSplash3Slot = 2;
constexpr int32_t kSplash2Ms = 3000, kSplash3Ms = 6000;
constexpr int32_t kSplash2Text = 161, kSplash3Text = 204;
constexpr int32_t kSplash2Palette = 6, kSplash3Palette = 4;
constexpr int32_t kLogoPaletteMask = 1, kFontPaletteMask = 7;
constexpr int32_t kAnchorCentre = 3, kAnchorBottomCentre = 33;

std::string packText(int32_t constant) {
    String* name = StringLiteralPool(constant);
    return name ? toCText(name) : "?";
}

std::string entryText(int32_t constant, int32_t entry) {
    return "pack \"" + packText(constant) + "\" entry " + std::to_string(entry);
}

// A missing table, an index out of range and an empty slot all come back as null, so the paint
// code has one case to test before it draws.
Object* slotOf(ObjectArray* slots, int32_t n) {
    return slots && n >= 0 && n < slots->length() ? (*slots)[n] : nullptr;
}

// Drops whatever exception is pending, also one raised before the close. A caller that wants to
// know about it must test first, as startupBlock does.
void closePack() {
    PackStreamClose();
    dropPendingException();
}

// A PNG entry of the title pack as an image; null, with one diagnostic, when it cannot be had.
Image* titlePicture(int32_t entry) {
    ByteArray* png = PackReadEntry(entry);
    // An entry that is missing and one that is empty both give null without reaching the decoder;
    // a picture that fails to decode is caught by the same test below.
    Image* image = png && png->length() > 0 ? Image::createImage(png, 0, png->length()) : nullptr;
    dropPendingException();
    if (!image)
        DebugPrintf("The picture of %s could not be read: its place stays empty\n",
                    entryText(pool::kPackTitle, entry).c_str());
    return image;
}

// Stops the program: an essential pack cannot be read.
void stopFor(const std::string& what) {
    DebugPrintf("Start-up cannot go on: %s cannot be read\n", what.c_str());
    stopProgram(EssentialDataMessage(what));
}

void state1Enter(cGame* game) {
    FlowStatics& f = flow();
    std::string why;
    if (!MathTablesLoad(StringLiteralPool(pool::kPackMath), 0, 1, &why)) {
        // Leaves the slot tables unmade, so State1Boot's update does not request state 2 after a
        // failed load.
        stopFor(why);
        return;
    }
    textStatics().textEncoding = StringLiteralPool(pool::kTextEncoding);
    f.canvas.imageSlots = newObjectArray(nullptr, kImageSlots);
    f.canvas.fontSlots = newObjectArray(nullptr, kFontSlots);
    gameSound().gameSoundEnabled = false;
    if (game) game->languageIndex = 0;
    levels().play.pauseRequested = 0;
    CheatCodeEntryReset();
}

// The start-up block of state 2: font 1 with the character map, the math tables again, the level tables
// and the saved progress. False, with `why` naming what failed, when any of it cannot be had.
bool startupBlock(cGame* game, int32_t fontPaletteMask, std::string& why) {
    FlowStatics& f = flow();
    f.menus.menuTextsLoaded = 1;
    PackOpen(StringLiteralPool(pool::kPackFonts));
    Object* map = PackReadEntryArray(0);
    // The type is checked here because the map is cast to a ShortArray further down without
    // another test. A pending exception counts as a failure even when an object came back.
    if (!map || !instanceOf(map, Cls::ShortArray) || pendingException()) {
        why = entryText(pool::kPackFonts, 0);
        // The reason is stored and the pack closed before leaving, so the next try can open the
        // pack afresh.
        closePack();
        return false;
    }
    ASprite* font1 = PackSpriteLoadDefault(2, fontPaletteMask, true, false);
    if (!font1 || pendingException()) {
        why = entryText(pool::kPackFonts, 2);
        closePack();
        return false;
    }
    font1->setCharMap(static_cast<ShortArray*>(map));
    // Font 1 goes into its slot only after the character map is set, so the splash text never
    // meets it without one.
    if (f.canvas.fontSlots && f.canvas.fontSlots->length() > kFont1Slot)
        (*f.canvas.fontSlots)[kFont1Slot] = font1;
    closePack();
    f.machine.repaintFlag = 1;
    if (!MathTablesLoad(StringLiteralPool(pool::kPackMath), 0, 1, &why)) return false;
    // The clear comes before the load; in the other order it would wipe any level figures the save
    // had just brought in.
    LevelStatsClear();
    SaveGameLoad(game);
    if (pendingException()) {
        why = "the saved progress";
        return false;
    }
    return true;
}

void startupLoadEnter(cGame* game, int32_t font1PaletteMask) {
    FlowStatics& f = flow();
    ObjectArray* fonts = f.canvas.fontSlots;
    ObjectArray* images = f.canvas.imageSlots;

    // 1. The logo.
    PackOpen(StringLiteralPool(pool::kPackSplash));
    ASprite* logo = PackSpriteLoad(0, kLogoPaletteMask, 0, 0, true, true);
    // The logo is optional: its exception is dropped and a null is stored in the slot, which the
    // paint skips.
    dropPendingException();
    closePack();
    if (!logo)
        DebugPrintf("The splash logo (%s) could not be read: its place stays empty\n",
                    entryText(pool::kPackSplash, 0).c_str());
    if (fonts && fonts->length() > kLogoSlot) (*fonts)[kLogoSlot] = logo;

    // 2. The two splash pictures, unless they are still there.
    PackOpen(StringLiteralPool(pool::kPackTitle));
    // The slot number doubles as the entry number in the title pack: entry 1 goes to slot 1 and
    // entry 2 to slot 2. A slot that is already filled is not read again.
    for (int32_t slot : {kSplash2Slot, kSplash3Slot})
        if (images && slot < images->length() && !(*images)[slot]) (*images)[slot] = titlePicture(slot);
    closePack();

    // 3. The texts.
    const int32_t language = game ? game->languageIndex : 0;
    // The texts come before the start-up block and get a single try; a failure here stops the
    // program at once.
    if (!LanguageTextPackLoad(language)) {
        String* code = zrtext::getPooledString(language);
        stopFor("pack \"" + packText(pool::kSlash) + (code ? toCText(code) : std::string("?")) +
                "\" entry 0");
        return;
    }

    // 4. The start-up block, tried again from its start when a step fails.
    std::string why;
    // The try count lives in the flow statics and is not reset here, so it carries over if the
    // state is entered again. With a limit of 3 the body runs for counts 0, 1 and 2.
    for (TransitionState& t = f.transition; t.startupTries < kStartupBlockTries;) {
        ++t.startupTries;
        why.clear();
        if (startupBlock(game, font1PaletteMask, why)) return;
        // Looked up before the drop below, since the message mentions it. The drop itself matters
        // for the next try, because startupBlock takes any pending exception as its own failure.
        java_lang_Throwable* thrown = pendingException();
        DebugPrintf("Start-up try %d of %d failed: %s%s\n", t.startupTries, kStartupBlockTries, why.c_str(),
                    thrown ? " (an exception)" : "");
        dropPendingException();
    }
    // The reason is empty when the loop did not run at all because the tries were already used up,
    // hence the general wording.
    stopFor(why.empty() ? "the start-up data" : why);
}

void textBlock(Graphics* g, ASprite* font, const SplashPage& page) {
    String* text = zrtext::getString(page.text);
    if (!font || !text) return;
    // Palettes count from 0, so palette 6 needs a count of at least 7. A font with fewer keeps its
    // current palette and the text is still drawn.
    if (font->m_paletteCount > page.palette) font->setPalette(page.palette);
    ShortArray* table = TextWrap(font, text, page.wrapWidth);
    if (table) TextBoxDraw(font, g, text, table, page.textX, page.textY, 0, -1, page.anchor, -1);
}

// kelvra_vga's splash, placed by the screen size.
SplashLayout screenSplashLayout() {
    const FlowStatics& f = flow();
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    // On a 240 by 320 screen the first picture is centred at (120, 120) with its text at y 240,
    // and the second at (120, 160) with its text at y 280. The divisions are integer ones, so odd
    // sizes round down.
    return SplashLayout{
        .logoUntil = kSplash2Ms,
        .firstPageUntil = kSplash3Ms,
        .first = {.imageX = w / 2,
                  .imageY = h / 2 - h / 8,
                  .text = kSplash2Text,
                  .palette = kSplash2Palette,
                  .wrapWidth = w,
                  .textX = w / 2,
                  .textY = h / 4 + h / 2,
                  .anchor = kAnchorCentre},
        .second = {.imageX = w / 2,
                   .imageY = h / 2,
                   .text = kSplash3Text,
                   .palette = kSplash3Palette,
                   .wrapWidth = w,
                   .textX = w / 2,
                   .textY = h - h / 8,
                   .anchor = kAnchorBottomCentre},
    };
}

void splashPaint(const SplashLayout& layout) {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    g->setClip(0, 0, w, h);
    g->setColor(0xFFFFFF);
    // The whole screen is cleared to white first, so a missing picture shows as blank space and
    // nothing of the previous page remains.
    g->fillRect(0, 0, w, h);
    ObjectArray* images = f.canvas.imageSlots;
    auto* font1 = static_cast<ASprite*>(slotOf(f.canvas.fontSlots, kFont1Slot));
    const int32_t time = f.machine.stateTime;
    // The limits are exclusive: with 3000 and 6000, the logo shows up to 2999 ms, the first page
    // from 3000 to 5999 and the second from 6000.
    if (time < layout.logoUntil) {
        if (auto* logo = static_cast<ASprite*>(slotOf(f.canvas.fontSlots, kLogoSlot)))
            SpriteFrameDraw(logo, g, 0, (w - logo->getFrameWidth(0)) / 2, (h - logo->getFrameHeight(0)) / 2,
                            0, 0, 0);
        return;
    }
    const bool first = time < layout.firstPageUntil;
    const SplashPage& page = first ? layout.first : layout.second;
    if (auto* image = static_cast<Image*>(slotOf(images, first ? kSplash2Slot : kSplash3Slot)))
        g->drawImage(image, page.imageX, page.imageY, kAnchorCentre);
    textBlock(g, font1, page);
}

// Empties the slots that only the splash uses. Font 1 stays in its slot.
void startupLoadLeave() {
    FontSlotClear(kLogoSlot);
    if (ObjectArray* images = flow().canvas.imageSlots)
        for (int32_t slot : {kSplash2Slot, kSplash3Slot})
            if (slot < images->length()) (*images)[slot] = nullptr;
}

} // namespace

bool MathTablesLoad(String* pack, int32_t a, int32_t b, std::string* why) {
    ZRLibStatics& lib = zrlib();
    const std::string name = pack ? toCText(pack) : "?";
    PackOpen(pack);
    Object* sine = a >= 0 ? PackReadEntryArray(a) : nullptr;
    Object* second = b >= 0 ? PackReadEntryArray(b) : nullptr;
    dropPendingException();
    closePack();
    // A negative a skips this test and stores null as the sine table. Otherwise the entry must be
    // an int array of at least 65 values; a longer one is accepted.
    if (a >= 0 && (!sine || !instanceOf(sine, Cls::IntArray) ||
                   static_cast<IntArray*>(sine)->length() < kSineTableLength)) {
        if (why) *why = "pack \"" + name + "\" entry " + std::to_string(a);
        return false;
    }
    // Both tables are assigned only after the check, so a failed load leaves the earlier pair in
    // place.
    lib.trigTable = static_cast<IntArray*>(sine);
    // The second table is optional: a missing entry or one of another type becomes null and the
    // load still succeeds.
    lib.trigTable2 = second && instanceOf(second, Cls::IntArray) ? static_cast<IntArray*>(second) : nullptr;
    return true;
}

void State1Boot(cGame* game, int32_t message) {
    FlowStatics& f = flow();
    if (message == kMsgEnter) {
        state1Enter(game);
    } else if (message == kMsgUpdate) {
        // Nothing after state 1 runs without the slot tables.
        if (f.canvas.imageSlots && f.canvas.fontSlots) StateRequest(kStateStartupLoad);
    }
}

void SplashStateRun(cGame* game, int32_t message, const SplashProgram& program) {
    FlowStatics& f = flow();
    switch (message) {
    case kMsgEnter:
        startupLoadEnter(game, program.font1PaletteMask);
        break;
    case kMsgUpdate:
        // The last millisecond still belongs to the splash: with 9000, a state time of 9000 stays
        // and 9001 goes on.
        if (f.machine.stateTime <= program.lastMs) break;
        // A transitionEnd that returns true has dealt with this update, so no loading state is
        // requested. Null or false falls through to the normal hand-over.
        if (program.transitionEnd && program.transitionEnd()) break;
        // The target and the load kind are stored before the request, so they are in place
        // whenever the loading state is entered.
        f.transition.stateAfterLoad = kStateTitle;
        f.transition.nextLoadKind = kLoadKindStartup;
        StateRequest(kStateLoading);
        break;
    case kMsgPaint:
        // The layout is asked for at each paint, so one computed from the screen size uses the
        // current size.
        if (f.machine.repaintFlag || zrlib().resumed.load()) splashPaint(program.layout());
        break;
    case kMsgLeave:
        startupLoadLeave();
        break;
    default:
        break;
    }
}

void State2StartupLoad(cGame* game, int32_t message) {
    SplashStateRun(game, message,
                   SplashProgram{.font1PaletteMask = kFontPaletteMask,
                                 .lastMs = kSplashChangeMs,
                                 .transitionEnd = nullptr,
                                 .layout = screenSplashLayout});
}

void BootRegister() {
    StateHandlerRegister(kStateBoot, State1Boot);
    StateHandlerRegister(kStateStartupLoad, State2StartupLoad);
}

} // namespace kelvra
