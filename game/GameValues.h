#pragma once
// The game's values that differ between the two programs, one row per program, picked by the running
// program; the constant tables and the screens read them from here.
#include <array>
#include <cstdint>

namespace kelvra {

// The text ids that differ between the programs' text packs, for the game code that names one.
struct TextIds {
    int32_t popupLastTry;    // the last-try question, a single answer once no life is left
    int32_t popupCompletion; // the message shown on black that leaves the completion notice pending
    int32_t firstLoadingTip; // the first of the ten tips the loading screen picks from
    // Texts a layout page scrolls when they are longer than their box.
    std::array<int32_t, 2> scrollingTexts;
    // The in-game menu items, which act by their text ids.
    int32_t resumeItem;       // back to play
    int32_t pauseOptionsItem; // the pause options (state 11); also their title
    int32_t helpItem;         // the help page (state 25)
    int32_t restartItem;      // asks popupLastTry
    int32_t leaveItem;        // asks the leave question
    int32_t upgradeItem;      // the upgrade screen (state 24)
    int32_t vibrationItem;    // toggles vibration, as 188 does in both programs
    // Play's texts.
    int32_t levelText;         // the level text after a level, with its prompt 24
    int32_t speakerNameOffset; // a dialogue speaker's name is text speaker + this
    int32_t slotLabelBase;     // the active-slot labels over the scene, text base + slot
    int32_t objectiveQuestion; // the question at the start of the endless level and after level 3's intro
    int32_t resultsHeader;     // the results panel's header
    int32_t resultsTotal;      // the results panel's total line
    // The upgrade screen: title, the hint when entered from play, the points label, each slot's name
    // (base + slot), the ticker's label per page (base + page) and each slot's ticker text per page
    // (base + 3 x slot + page).
    struct UpgradeTexts {
        int32_t title;
        int32_t help;
        int32_t points;
        int32_t slotNameBase;
        int32_t tickerLabelBase;
        int32_t slotTickerBase;
    } upgrade;
};

// The world painters' sizes that follow the program's picture.
struct WorldPaintValues {
    int32_t shadowEllipseWidth;        // of the first shadow image's ellipse; each next one is 8 narrower
    int32_t shadowHeight;              // of the shadow images
    int32_t shadowDepthDivisor;        // depth * 2 / this picks the shadow image
    int32_t overlayWaveStep;           // the wave's phase step per row pair and per even frame
    int32_t grabRingNear, grabRingFar; // the hook's ring shows for a hero this far away (|dx| + |dy|)
    bool backgroundBands;              // the sky bands are made and painted
};

// The world's own picture and tile, and what follows them. kelvra_qvga's world fixes its picture and tile
// (16 in both play modes); kelvra_vga's reads them from the screen statics (0 here).
struct WorldViewValues {
    int32_t pictureWidth;
    int32_t pictureHeight;
    int32_t tileSize;
    int32_t anchorCellWidth; // the anchor grid's cell, pixels
    int32_t anchorCellHeight;
    // The camera closes 1/divisor of its distance per millisecond, the first while its target moves.
    int32_t cameraMovingDivisor;
    int32_t cameraStillDivisor;
    int32_t mode1PickupReach; // a play-mode-1 pick-up this near the hero's centre (or nearer) flies to it
    // Level objects with no point on the picture, and chain segments with neither end on it, are not
    // painted; else every object filed around the view is.
    bool paintVisibleOnly;
};

struct GameValues {
    // Per level, one more entry of the sound pack the level load reads (-1: none).
    std::array<int8_t, 8> levelSoundEntry;
    // The level loads and releases. qvgaSteps picks the 320 x 240 program's step forks: sound entries read
    // raw a few at a time (a release keeps only the two menu sounds), no interface reload and no palette
    // or cache banks, the sprite slots cached while they load, its own play-mode-1 step table and no
    // procedural images. The cells of the grids the level-data loaders file their records in, in pixels.
    // The picture the attach-zone grid and the play-mode-1 tile layers are sized by (0: the view
    // statics). Play mode 1: its fixed step count, its feature sprite slots and the tile size of its
    // layers, chunk heights and chunk offsets (0: the tile statics).
    struct LevelLoadValues {
        bool qvgaSteps;
        int32_t triggerCell;
        int32_t zoneCellWidth, zoneCellHeight;
        int32_t pendulumCell;
        int32_t pictureWidth, pictureHeight;
        int32_t mode1FixedSteps;
        int32_t mode1SpriteSlots;
        int32_t mode1TileSize;
    } levelLoading;
    // The game sounds during which only sound 6 may start.
    std::array<int32_t, 7> soundPriorityList;
    // Per level, the text id a timed level event adds its number to (-1: no message).
    std::array<int32_t, 8> levelEventTextBase;
    // The state machine, the popup and the loading screen: qvgaFlow runs kelvra_qvga's forks of them
    // (its own step, state request, popup opening, keys and softkey icons, loading screen and continue
    // prompt, a step driver that leaves the keys alone); retryPopupText is the message that shows the
    // retries left, raised before state 26 while a retry is left (-1: none).
    struct FlowForkValues {
        bool qvgaFlow;
        int32_t retryPopupText;
    } flowForks;
    // The triggers and the play updates: how far a barrier pushes the hero out (pixels), how fast the
    // level text rises (pixels a second), the softkeys a skipped sequence leaves, whether trigger kinds 18
    // and 19 play and stop the level's sound cues, the screen the play-mode-1 trigger check covers (0: the
    // canvas), the sound that ends play mode 1's idle minute (-1: none), and play mode 1's falling ambient
    // effects.
    struct TriggerPlayValues {
        int32_t barrierPush;
        int32_t levelTextRiseSpeed;
        int32_t skipEndLeft, skipEndRight;
        bool soundCues;
        int32_t mode1TriggerWidth, mode1TriggerHeight;
        int32_t mode1IdleSound;
        bool ambientEffects;
    } triggerPlay;
    // The text ids of the results screen's four statistic lines.
    std::array<int32_t, 4> resultStatTextIds;
    // The level's screens laid out for the 320 x 240 picture: the boss bar, level timer, cutscene box and
    // step, timed-event box, objective end, results and upgrade screen take their fixed ...Qvga forms, and
    // the play-mode-1 paint draws no decoration strips, no white flash fill and no split by depth.
    struct LevelScreenValues {
        bool qvgaLayout;
    } levelScreens;
    // The mutable image the level's overlay images are drawn in, and so its pixel buffer.
    int32_t overlayBaseWidth;
    int32_t overlayBaseHeight;
    // The anchor swing kick is the swing push times this.
    int32_t anchorSwingKickFactor;
    TextIds texts;
    // The layout menus: whether the stylus drives them (the layout touch rectangles, the list hit-tests and
    // the pointer clean-up after a choice); the main list's row in pixels and how many item words past its
    // start the focus and its end go before the list scrolls down; the text whose confirm plays no sound
    // (-1: every confirm plays it); and whether the pause pages are layout screens, where back on screens
    // 10 and 12 returns to the pause and the sound and control items change only by their toggle.
    struct MenuLayoutValues {
        bool touchInput;
        int32_t mainListRowPitch;
        int32_t mainListScrollWords;
        int32_t silentConfirmText;
        bool layoutPausePages;
    } menuLayout;
    WorldPaintValues worldPaint;
    WorldViewValues worldView;
    // The game states' forks: the cGame start-up without the off-screen picture and touch tables, the
    // retry popup (text retryPopupText with the count) raised by a transition's end towards the retry
    // question, the objective start without its once-only guard and with the right softkey kept, play's
    // right softkey (8: the pause icon; -1 none), the offset the level text page restarts at once it
    // has passed the top (0: the menu box height), and what the upgrade screen's ticker runs past its
    // text's width before it turns its page.
    struct GameStateValues {
        bool startupWithoutTouch;
        bool retryPopupOnTransition;
        int32_t retryPopupText;
        bool objectiveKeepsRightSoftkey;
        int32_t playRightSoftkey;
        int32_t levelTextRestart;
        int32_t upgradeTickerPad;
    } gameStates;
    // The popup passes its two choice labels through PopupSoftkeyText.
    bool popupSoftkeyTexts;
    // Entities: the grid cell and the tile size their code uses, 0 for the picture and tile statics; the
    // contact resolver's diagnostic lines; the draw depth of the record; the meter bar's frame.
    int32_t entityGridCellWidth;
    int32_t entityGridCellHeight;
    int32_t entityTileSize;
    bool contactDiagnostics;
    bool entityDrawDepth;
    int32_t meterBarWidth;
    int32_t meterBarHeight;
    // The hero in a bounds zone: how near either end of the zone the camera turns to that end, and how
    // near a side the resting hero may jump out (pixels).
    int32_t heroZoneCameraMargin;
    int32_t heroZoneRestLeapMargin;
    // The creature helpers' distances to the hero, in pixels.
    struct CreatureDistances {
        int32_t attackReach;      // the hero within reach of a close attack
        int32_t patrolLookAhead;  // the point ahead at which a patrol turns
        int32_t jumpAcrossOffset; // the far side of the hero a creature jumps to
    } creatureDistances;
    // The hero's aim, in pixels: the lift of the point ahead it aims at without a target, the lift of
    // the carried item's shot above the middle of its box, the crosshair's radius and arm, and the tile
    // the aim measures its height above the hero in.
    struct HeroAimValues {
        int32_t aheadLift;
        int32_t carryShotLift;
        int32_t crosshairRadius;
        int32_t crosshairArm;
        int32_t tile;
    } heroAim;
    // The hero at a wall or a ledge, in pixels: the step away from the wall as it lets go downward, the
    // drop from the edge into the hang, and the climb over the top (forward, up).
    struct HeroLedgeMoves {
        int32_t stepAway;
        int32_t hangDrop;
        int32_t overForward;
        int32_t overUp;
    } heroLedgeMoves;
    // The hero's jumps and falls, in pixels: the step forward at the take-off after wind-up 32 or 133, the
    // fall that turns a jump into a fall (and still lets a landing walk on), and the longest fall that
    // still lands into a slide on slope cells.
    struct HeroJumpLengths {
        int32_t takeOffStep;
        int32_t fallLimit;
        int32_t slopeLandLimit;
    } heroJump;
    // The hero's lengths, angles and cues that follow the program's picture (pixels; angles in 256ths of a
    // turn): the drop from the hands to the feet when it lets go of a chain; the hook thrown at nothing
    // flies this far up the diagonal, a fastened rope's segments are its length / the divisor, and thrown
    // from a jump it fastens however near the anchor; on a swinging segment no turn starts inside
    // [turnAngleLow, turnAngleHigh); the fall past which a landing is graded (and a landing on a bar
    // becomes a grab) and the ends of its hard and hurt bands past that; the drop off a beam; the pull
    // marks' and the caught mark's offsets; the game sounds of the hit, the death and the rope throw
    // (-1: none).
    struct HeroScaleValues {
        int32_t chainDrop;
        int32_t hookFreeReach;
        int32_t hookSegmentDivisor;
        bool hookFastensFromJump;
        int32_t turnAngleLow, turnAngleHigh;
        int32_t freeFall, hardFallBand, hurtFallBand;
        int32_t beamDrop;
        int32_t pullMarkX, pullMarkY;
        int32_t caughtMark;
        int32_t hitSound, deathSound, ropeThrowSound;
    } heroScale;
    // Play mode 1's movers and craft: the band the craft's box keeps inside (left and right edges, in
    // pixels); plain paints (the type-46 and the craft's offset copies from their level sprites without
    // screen effects, none for 75-85, no charge text); the craft's shot and last-death sounds.
    struct MoverValues {
        int32_t craftBandLeft;
        int32_t craftBandRight;
        bool plainPaints;
        bool extraSounds;
    } movers;
    // The interface: qvgaPainters picks the 320 x 240 program's layout loader, menu-screen and list
    // painters, interface sprites and softkey bar (text only, no touch buttons); the layout tickers' base
    // speed, pixels a second.
    struct InterfaceValues {
        bool qvgaPainters;
        int32_t tickerSpeed;
    } interfaceLayouts;
    // The front end's text lists, in the program's own text numbers: the level chooser's names (one per
    // level; the last level repeats), the levels' names on their loading pages, the main list's subtitles
    // and the word after the lives count.
    struct MenuTextLists {
        std::array<int32_t, 8> levelChooser;
        std::array<int32_t, 7> levelNames;
        std::array<int32_t, 7> mainSubtitles;
        int32_t livesWord;
    } menuTextLists;
    // The level's end straight into the next play-mode-0 level: the load kind the loading screen runs and
    // the state after it. kelvra_vga releases and loads again in one (kind 7, then play); kelvra_qvga has
    // no kind 7: it releases (kind 4) towards the loading state, whose transition end then loads the
    // level (kind 3) towards play. And the words of the lists that name texts by the loaded text pack's
    // numbers, per pack entry (0 the menu texts, 1 play's): the sound list and layout lists 5, 6 and 14,
    // then the on and off of layout lists 9, 10 and 15.
    struct PackForkValues {
        int32_t nextLevelLoadKind;
        int32_t nextLevelStateAfterLoad;
        struct PackWords {
            std::array<int32_t, 2> sound;
            std::array<int32_t, 2> onOff;
        };
        std::array<PackWords, 2> byTextPack;
    } packForks;
};

const GameValues& vgaGameValues();
const GameValues& qvgaGameValues();
// The running program's row.
const GameValues& gameValues();

// The option item that toggles vibration: 188 in both programs, or the running program's second id.
bool IsVibrationItem(int32_t textId);

// The text id the popup shows for a softkey command where labels are mapped (GameValues::popupSoftkeyTexts):
// 6 and 7 are the main menu's texts in game state 6 and the popup's own elsewhere, 1 has its own, any
// other command is its own id.
int32_t PopupSoftkeyTextQvga(int32_t command, int32_t gameState);

} // namespace kelvra
