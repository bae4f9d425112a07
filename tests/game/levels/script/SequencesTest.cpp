// Scripted sequences: movement shares that land on the key tick, commands that wait for their key tick,
// the sequence players (placement, sharing between sequences, the eleventh), what holds the sequences
// (the dialogue box, a fade-out without a skip), a skip that runs the rest within one frame, and replay.
// The level events are recorded through the sequence's event seam; the recorded end of a sequence does
// what the sequence runner relies on (sequence over, skip over, every table back at its start).
#include "game/levels/script/Sequences.h"

#include <string>
#include <vector>

#include "game/entities/core/Entity.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/script/DialogueBox.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/SceneFade.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

// A call of the level event seam: its code, its first argument byte, the tick and the step's key tick.
struct EventCall {
    int32_t code, arg, t, keyTime;
    cEntity* entity;
};
std::vector<EventCall> g_calls;
std::vector<int32_t> g_ended;

int32_t recordEvent(int32_t code, ByteArray* track, int32_t p, int32_t t, int32_t keyTime, cEntity* entity) {
    g_calls.push_back({code, track && p < track->length() ? (*track)[p] : -999, t, keyTime, entity});
    // The dialogue event opens an empty box, which holds the sequences until it is confirmed.
    if (code == 104 && t == keyTime) {
        levels().play.cutsceneTextActive = 1;
        dialogueBox().textBoxShown = 1;
        dialogueBox().textBoxLines = nullptr;
        dialogueBox().textBoxFirstLine = dialogueBox().textBoxLinesPerPage = 0;
    }
    return ChunkOperandLength(code);
}
void recordEnd(int32_t s) {
    g_ended.push_back(s);
    levels().play.sequenceActive = 0;
    sequences().sequenceSkip = 0;
    ObjectiveAnimPlayersSetup();
}

// Chunk pieces: a command is its code byte and argument fields; a step its key tick, command count and
// commands; a track its type, spare byte, target word (types 2 and 3), step count and steps.
Bytes cmd(int32_t code, std::initializer_list<Field> args = {}) {
    Bytes out = record({{code, 1}});
    const Bytes rest = record(args);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}
Bytes move(int32_t code, int32_t x, int32_t y) {
    return cmd(code, {{x}, {y}});
}
Bytes mask(int32_t code, uint32_t bits) {
    return cmd(code, {{int32_t(bits & 0xFFFF)}, {int32_t(bits >> 16)}});
}
Bytes step(int32_t key, std::initializer_list<Bytes> commands) {
    Bytes out = record({{key}, {int32_t(commands.size()), 1}});
    for (const Bytes& c : commands)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}
Bytes track(int32_t type, int32_t target, std::initializer_list<Bytes> steps) {
    Bytes out = record({{type, 1}, {0, 1}});
    if (type == 2 || type == 3) out = join({out, record({{target}})});
    out = join({out, record({{int32_t(steps.size())}})});
    for (const Bytes& s : steps)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}
Bytes sequence(int32_t id, const std::vector<Bytes>& tracks) {
    Bytes out = record({{id}, {int32_t(tracks.size()), 1}, {0}});
    for (const Bytes& t : tracks)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

constexpr int32_t kKeySkip = 18;

class SequencesTest : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        SequencesReset();
        DialogueBoxReset();
        sequenceEventOps() = {.levelEvent = recordEvent, .objectiveReached = recordEnd};
        g_calls.clear();
        g_ended.clear();
        installMap(std::vector<std::string>(30, std::string(60, '.'))); // 1920 x 960
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
        camera().cameraMode = -1; // the camera stays where the sequence puts it
    }
    void TearDown() override {
        SequenceEventOpsReset();
        SequencesReset();
        DialogueBoxReset();
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        g_calls.clear();
        g_ended.clear();
        LevelLoadFixture::TearDown();
    }

    static void load(const std::vector<Bytes>& sequences) {
        Bytes chunk = record({{int32_t(sequences.size()), 1}});
        for (const Bytes& s : sequences)
            chunk.insert(chunk.end(), s.begin(), s.end());
        LevelChunkLoader(byteArray(chunk));
        ASSERT_EQ(pendingException(), nullptr);
    }
    // What starting a sequence sets for the runner.
    static void start(int32_t s) {
        (*levelLoad().events.eventStates)[s] = 0;
        levels().play.sequenceActive = 1;
        sequences().sequenceSkippable = 1;
    }
    static int32_t tickOf(int32_t s) { return (*levelLoad().events.eventStates)[s]; }
    static void press(int32_t key) { (*zrlib().frameKeys)[key] = 1; }
    static void releaseKeys() {
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            (*zrlib().frameKeys)[k] = 0;
    }
    static int32_t pairX(int32_t slot) { return (*levelLoad().events.eventValuePairs)[2 * slot]; }
    static int32_t pairY(int32_t slot) { return (*levelLoad().events.eventValuePairs)[2 * slot + 1]; }
    static int32_t usedSlots() {
        int32_t n = 0;
        for (int32_t slot = 0; slot < kSequencePlayerCount; ++slot)
            n += (*levelLoad().events.eventPlayerIds)[slot] != -1;
        return n;
    }
    // The calls of one code on their key tick, as "code@tick".
    static std::vector<std::string> acted() {
        std::vector<std::string> out;
        for (const EventCall& c : g_calls)
            if (c.t == c.keyTime) out.push_back(std::to_string(c.code) + "@" + std::to_string(c.t));
        return out;
    }

    // A sprite in feature slot n whose animation i shows frame i: a rectangle of its size and colour.
    static void featureSprite(int32_t n, const std::vector<tools::RectangleFrame>& frames) {
        ObjectArray*& sprites = world().level.featureSprites;
        if (!sprites) sprites = newObjectArray(nullptr, kFeatureSlotCount);
        auto* sprite = newObject<ASprite>();
        (*sprites)[n] = sprite;
        ASSERT_TRUE(sprite->loadDefault(byteArray(tools::encodeSprite(tools::rectangleSprite(frames))), 0));
    }
    static tools::RectangleFrame rect(int w, int h, uint32_t rgb = 0xFFFFFF) {
        return {.width = w, .height = h, .colour = 0xFF000000u | rgb, .markers = {}, .rects = {}};
    }
    static javax_microedition_lcdui_Image* picture() {
        auto* image = javax_microedition_lcdui_Image::createImage(640, 480);
        javax_microedition_lcdui_Graphics* g = image->getGraphics();
        g->setColor(0xFFFFFF);
        g->fillRect(0, 0, 640, 480);
        return image;
    }
    static uint16_t pixel(javax_microedition_lcdui_Image* image, int32_t x, int32_t y) {
        return static_cast<uint16_t>((*image->getPixelArray())[y * (image->m_stride / 2) + x]);
    }
    static uint16_t rgb565(uint32_t rgb) {
        return uint16_t(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
    }

    cEntity* creature(int32_t slot, int32_t type, int32_t id, int32_t px, int32_t py) {
        cEntity* e = entityWithBox(slot, 0, 0, 10, 10);
        e->type = type;
        e->recordId = id;
        e->x = e->prevX = px << 8;
        e->y = e->prevY = py << 8;
        e->player = newObject<ZRLibPlayer>();
        return e;
    }
};

TEST_F(SequencesTest, AMovementLandsExactlyOnItsKeyTick) {
    // Entity 5 walks from (0, 0) to (1000, -300) over key tick 10.
    cEntity* e = creature(0, 8, 5, 0, 0);
    load({sequence(1, {track(2, 5, {step(10, {move(21, 1000, -300)})})})});
    start(0);
    std::vector<int32_t> xs, ys;
    for (int32_t t = 0; t <= 10; ++t) {
        SequenceTracksRun(0);
        xs.push_back(e->x >> 8);
        ys.push_back(e->y >> 8);
        EXPECT_EQ(e->prevX, e->x) << "tick " << t;
        EXPECT_EQ(g_ended.empty(), t < 10) << "tick " << t;
    }
    EXPECT_EQ(xs[0], 1000 / 11) << "one eleventh at tick 0";
    EXPECT_EQ(ys[0], -300 / 11) << "truncated toward zero";
    EXPECT_EQ(xs[9] - xs[8], (1000 - xs[8]) / 2) << "half of the rest at tick 9";
    EXPECT_EQ(xs[10], 1000);
    EXPECT_EQ(ys[10], -300);
    EXPECT_EQ(e->x, 1000 << 8);
}

TEST_F(SequencesTest, AnEntityTrackFindsItsEntityByKindOrFallsBackOnTheHero) {
    cEntity* hero = creature(0, kHeroType, 0, 0, 0);
    entityTable().heroEntity = hero;
    cEntity* mover = creature(1, 46, 5, 0, 0); // not a kind a sequence moves
    cEntity* bird = creature(2, 91, 6, 0, 0);
    load({sequence(1,
                   {track(2, 5, {step(0, {move(21, 30, 0)})}), track(2, 6, {step(0, {move(21, 0, 40)})})})});
    start(0);
    SequenceTracksRun(0);
    EXPECT_EQ(hero->x, 30 << 8);
    EXPECT_EQ(mover->x, 0);
    EXPECT_EQ(bird->y, 40 << 8);
}

TEST_F(SequencesTest, CommandsWaitForTheirKeyTickWhileTheMovementSteersBefore) {
    cEntity* e = creature(0, 8, 5, 0, 0);
    AnimPlayerSetAnim(e->player, 2, -1);
    e->statusFlags = kSequenceFlagFacing;
    // Key tick 5: walk to (600, 0), show animation 7, level event 110 (barrier 9), hide, face the other way.
    load({sequence(1, {track(2, 5,
                             {step(5, {move(21, 600, 0), cmd(22, {{7, 1}}), cmd(110, {{9, 1}}),
                                       mask(23, kSequenceFlagHidden), mask(24, kSequenceFlagFacing)}),
                              step(8, {})})})});
    start(0);
    int32_t lastX = 0;
    for (int32_t t = 0; t < 5; ++t) {
        SequenceTracksRun(0);
        EXPECT_GT(e->x, lastX) << "steering at tick " << t;
        lastX = e->x;
        EXPECT_EQ(e->player->m_animation, 2) << "tick " << t;
        EXPECT_EQ(e->statusFlags, kSequenceFlagFacing) << "tick " << t;
    }
    SequenceTracksRun(0);
    EXPECT_EQ(e->x, 600 << 8);
    EXPECT_EQ(e->player->m_animation, 7);
    EXPECT_EQ(e->statusFlags, kSequenceFlagHidden);
    // The event is read in every tick up to 5 with its argument and the track's entity, and acts on 5.
    ASSERT_EQ(g_calls.size(), 6u);
    for (int32_t t = 0; t <= 5; ++t) {
        EXPECT_EQ(g_calls[t].code, 110);
        EXPECT_EQ(g_calls[t].arg, 9);
        EXPECT_EQ(g_calls[t].t, t);
        EXPECT_EQ(g_calls[t].keyTime, 5);
        EXPECT_EQ(g_calls[t].entity, e);
    }
    EXPECT_TRUE(g_ended.empty()) << "the empty step at tick 8 is still to come";
}

TEST_F(SequencesTest, TheCameraGlidesToClampedTargets) {
    // Centre the screen on (100, 100) at once (clamped to the map's corner), then glide to x 5000 (the map's
    // right edge less a screen) and y 300 by tick 4.
    load({sequence(1, {track(1, 0, {step(0, {move(12, 100, 100)}), step(4, {move(11, 5000, 300)})})})});
    camera().cameraX = camera().cameraTargetX = 900 << 8;
    start(0);
    SequenceTracksRun(0);
    EXPECT_EQ(camera().cameraX, 0);
    EXPECT_EQ(camera().cameraY, 0);
    for (int32_t t = 1; t <= 4; ++t)
        SequenceTracksRun(0);
    EXPECT_EQ(camera().cameraX, (1920 - 640) << 8);
    EXPECT_EQ(camera().cameraY, 300 << 8);
    EXPECT_EQ(g_ended, std::vector<int32_t>{0});
}

TEST_F(SequencesTest, APlayerTrackPlacesItsPlayerAtOnceAndReleasesItWhenDone) {
    // A single step at key tick 0 places the player and ends the sequence in the same tick.
    load({sequence(1, {track(3, 22, {step(0, {move(31, 200, 150)})})}),
          sequence(2, {track(3, 22, {step(0, {move(41, 50, 60)}), step(4, {move(41, 90, 100)}), step(6, {})}),
                       track(0, 0, {step(10, {})})})});
    start(0);
    SequenceTracksRun(0);
    EXPECT_EQ(pairX(0), 200);
    EXPECT_EQ(pairY(0), 150);
    EXPECT_EQ(g_ended, std::vector<int32_t>{0});
    EXPECT_EQ(usedSlots(), 0);

    // The second sequence's player stays registered under its track index while the track runs, glides
    // from its placed point and is released with the track's last step.
    start(1);
    SequenceTracksRun(1);
    ASSERT_EQ(EventPlayerIdFind(0), 0);
    EXPECT_EQ(pairX(0), 50);
    EXPECT_EQ(pairY(0), 60);
    for (int32_t t = 1; t <= 4; ++t)
        SequenceTracksRun(1);
    EXPECT_EQ(pairX(0), 90);
    EXPECT_EQ(pairY(0), 100);
    EXPECT_EQ(EventPlayerIdFind(0), 0);
    SequenceTracksRun(1);
    SequenceTracksRun(1);
    EXPECT_EQ(EventPlayerIdFind(0), -1) << "released with its track";
    EXPECT_EQ(tickOf(1), 7) << "while the sequence goes on";
}

TEST_F(SequencesTest, PlayersAreSharedByTrackIndexAndAnEleventhGetsNoSlot) {
    // Sequence 0: eleven player tracks, each moving at tick 3. Sequence 1: one player track, index 0.
    std::vector<Bytes> tracks;
    for (int32_t j = 0; j < 11; ++j)
        tracks.push_back(
            track(3, 22, {step(3, {move(31, 10 * j, 0), cmd(32, {{1, 1}}), mask(43, 1)}), step(5, {})}));
    load({sequence(1, tracks), sequence(2, {track(3, 22, {step(3, {move(31, 500, 0)}), step(6, {})})})});
    start(0);
    start(1);
    for (int32_t s = 0; s < 2; ++s)
        SequenceTracksRun(s);
    EXPECT_EQ(usedSlots(), kSequencePlayerCount);
    for (int32_t j = 0; j < 10; ++j)
        EXPECT_EQ(EventPlayerIdFind(j), j);
    EXPECT_EQ(EventPlayerIdFind(10), -1) << "the eleventh track acts on nothing";
    EXPECT_EQ(SequencePlayerAdd(42, 22), nullptr);
    // Both sequences steer slot 0 toward their own targets; each step is consumed at tick 3.
    for (int32_t t = 1; t <= 3; ++t)
        for (int32_t s = 0; s < 2; ++s)
            SequenceTracksRun(s);
    EXPECT_EQ(pairX(0), 500) << "the later sequence's share comes last";
    EXPECT_EQ((*levelLoad().events.eventPlayerFlags)[9], 1);
    auto* player9 = static_cast<ZRLibPlayer*>((*levelLoad().events.eventPlayers)[9]);
    EXPECT_EQ(player9->m_flipFlags, 1);
    EXPECT_EQ(player9->m_animation, 1);
    for (int32_t t = 4; t <= 5; ++t)
        for (int32_t s = 0; s < 2; ++s)
            SequenceTracksRun(s);
    EXPECT_EQ(g_ended, (std::vector<int32_t>{0})) << "the first to finish ends, and with it every sequence";
    EXPECT_EQ(usedSlots(), 0);
}

TEST_F(SequencesTest, WhatHoldsTheSequences) {
    load({sequence(1, {track(0, 0, {step(50, {})})})});
    struct Case {
        const char* what;
        int32_t fade;
        bool textBox, skipKey, skippable;
        bool advances;
    };
    const Case cases[] = {
        {"nothing", kFadeNone, false, false, true, true},
        {"the fade-out", kFadeCovering, false, false, true, false},
        {"the fade-out, with a skip", kFadeCovering, false, true, true, true},
        {"the fade-out, with an unskippable sequence", kFadeCovering, false, true, false, false},
        {"the fade-in", kFadeUncovering, false, false, true, true},
        {"the dialogue box", kFadeNone, true, false, true, false},
    };
    for (const Case& c : cases) {
        ObjectiveAnimPlayersSetup();
        SequencesReset();
        start(0);
        sequences().sequenceSkippable = c.skippable;
        levels().play.sceneFadeState = c.fade;
        // A box with lines still to show keeps the sequences held through the skip key's page turn.
        levels().play.cutsceneTextActive = c.textBox;
        ShortArray* lines = newShortArray(1);
        (*lines)[0] = 9;
        dialogueBox().textBoxLines = lines;
        dialogueBox().textBoxLinesPerPage = 3;
        dialogueBox().textBoxFirstLine = 0;
        releaseKeys();
        if (c.skipKey) press(kKeySkip);
        CutsceneStep();
        EXPECT_EQ(tickOf(0), c.advances ? 1 : 0) << c.what;
        EXPECT_EQ(sequences().sequenceSkip, c.skipKey && c.skippable) << c.what;
    }
    levels().play.sequenceActive = 0;
    levels().play.sceneFadeState = kFadeNone;
    CutsceneStep();
    EXPECT_EQ(tickOf(0), 0) << "no sequence steps while none is active";
}

TEST_F(SequencesTest, TheConfirmKeysPageTheDialogueBoxWhichReleasesTheSequencesWhenItCloses) {
    load({sequence(1, {track(0, 0, {step(50, {})})})});
    start(0);
    sequences().sequenceSkippable = 0; // key 18 pages without skipping
    ShortArray* lines = newShortArray(1);
    (*lines)[0] = 6;
    dialogueBox().textBoxLines = lines;
    dialogueBox().textBoxLinesPerPage = 3;
    dialogueBox().textBoxShown = 1;
    levels().play.cutsceneTextActive = 1;
    struct Case {
        int32_t key;
        int32_t firstLine;
        bool open;
        int32_t tick;
    };
    const Case cases[] = {{1, 0, true, 0}, {5, 3, true, 0}, {11, 6, false, 1}, {18, 6, false, 2}};
    for (const Case& c : cases) {
        releaseKeys();
        press(c.key);
        CutsceneStep();
        EXPECT_EQ(dialogueBox().textBoxFirstLine, c.firstLine) << "key " << c.key;
        EXPECT_EQ(levels().play.cutsceneTextActive != 0, c.open) << "key " << c.key;
        EXPECT_EQ(dialogueBox().textBoxShown != 0, c.open) << "key " << c.key;
        EXPECT_EQ(tickOf(0), c.tick) << "key " << c.key;
    }
}

TEST_F(SequencesTest, ResettingTheSequencesEndsASkipUnderWay) {
    // The hero's reset of the sequences between the skip key and the play update's skip loop: the loop
    // must find the skip over, since no sequence will ever end it.
    load({sequence(1, {track(0, 0, {step(50, {})})})});
    start(0);
    press(kKeySkip);
    CutsceneStep();
    ASSERT_EQ(sequences().sequenceSkip, 1);
    ObjectiveAnimPlayersSetup();
    EXPECT_EQ(sequences().sequenceSkip, 0);
    EXPECT_EQ(levels().play.sequenceActive, 0);
    EXPECT_EQ(tickOf(0), -1);
}

TEST_F(SequencesTest, ASkipRunsTheRestWithinOneFrameInOrder) {
    // Track 0 carries the events; track 1 walks entity 5 to x 700 by tick 12.
    cEntity* e = creature(0, 8, 5, 0, 0);
    load(
        {sequence(1, {track(0, 0,
                            {step(0, {cmd(105, {{0, 1}, {3, 1}, {0, 1}, {0, 1}})}),
                             step(2, {cmd(104, {{1, 1}, {0, 1}, {0, 1}})}), step(5, {cmd(111, {{2, 1}})}),
                             step(9, {cmd(104, {{2, 1}, {10, 1}, {0, 1}})}), step(12, {cmd(110, {{4, 1}})})}),
                      track(2, 5, {step(12, {move(21, 700, 0)})})})});
    start(0);
    CutsceneStep(); // tick 0
    flow().pointer.pointerPressX = 5;
    flow().pointer.pointerPressY = 5;
    flow().pointer.pointerDragX = 7;
    flow().pointer.pointerDragY = 7;
    // The next frame: the skip key, then the play update's loop until the sequence has ended.
    press(kKeySkip);
    CutsceneStep();
    int32_t steps = 1;
    while (sequences().sequenceSkip && steps < 100) {
        CutsceneStep();
        ++steps;
    }
    EXPECT_EQ(acted(), (std::vector<std::string>{"105@0", "104@2", "111@5", "104@9", "110@12"}));
    EXPECT_EQ(g_ended, std::vector<int32_t>{0});
    EXPECT_EQ(e->x, 700 << 8);
    EXPECT_EQ(steps, 12) << "one call a tick: each box is paged away by the call after it opened";
    EXPECT_EQ(levels().play.sequenceActive, 0);
    EXPECT_EQ(flow().pointer.pointerPressX.load(), kPointerNone);
    EXPECT_EQ(flow().pointer.pointerDragX.load(), kPointerNone);
}

TEST_F(SequencesTest, ASequenceStartedAgainReplaysFromItsFirstSteps) {
    cEntity* e = creature(0, 8, 5, 0, 0);
    load({sequence(1,
                   {track(2, 5, {step(0, {move(21, 0, 0)}), step(3, {move(21, 90, 0), cmd(111, {{1, 1}})})}),
                    track(3, 22, {step(0, {move(31, 1, 2)}), step(2, {})})})});
    for (int32_t round = 0; round < 2; ++round) {
        g_calls.clear();
        start(0);
        for (int32_t t = 0; t <= 3; ++t)
            SequenceTracksRun(0);
        EXPECT_EQ(acted(), std::vector<std::string>{"111@3"}) << "round " << round;
        EXPECT_EQ(e->x, 90 << 8) << "round " << round;
        EXPECT_EQ(g_ended.size(), size_t(round + 1));
        EXPECT_EQ(tickOf(0), -1);
        EXPECT_EQ(usedSlots(), 0);
    }
}

TEST_F(SequencesTest, PlayersArePaintedAtTheirWorldPointUnlessHiddenAndAdvanceUnlessFrozen) {
    constexpr uint32_t kColour = 0x20C040;
    featureSprite(22, {rect(8, 8, kColour)});
    installMap(std::vector<std::string>(30, std::string(60, '.')), 32, 100, 50);
    load({sequence(1, {})});
    struct Player {
        int32_t key, x, flags;
        bool painted;
        int32_t time; // ms in the aframe after one 40 ms paint
    };
    const Player players[] = {{0, 300, 0, true, 40},
                              {1, 400, kSequenceFlagHidden, false, 40},
                              {2, 500, kSequenceFlagFrozen, true, 0}};
    for (const Player& p : players) {
        ZRLibPlayer* player = SequencePlayerAdd(p.key, 22);
        ASSERT_NE(player, nullptr);
        AnimPlayerSetAnim(player, 0, -1);
        EventValuePairSet(EventPlayerIdFind(p.key), p.x, 200);
        EventPlayerShow(EventPlayerIdFind(p.key), p.flags, 0);
    }
    auto* screen = picture();
    zrlib().currentGraphics = screen->getGraphics();
    zrlib().frameDelta = 40;
    EventPlayersDraw();
    for (const Player& p : players) {
        auto* player =
            static_cast<ZRLibPlayer*>((*levelLoad().events.eventPlayers)[EventPlayerIdFind(p.key)]);
        EXPECT_EQ(player->m_x, p.x - 100) << p.key;
        EXPECT_EQ(player->m_y, 150) << p.key;
        EXPECT_EQ(player->m_time, p.time) << p.key;
        EXPECT_EQ(pixel(screen, p.x - 100 + 4, 154) == rgb565(kColour), p.painted) << p.key;
    }
    zrlib().currentGraphics = nullptr;
}

TEST_F(SequencesTest, TheCutsceneOverlayShowsOnlyWhileASequenceRuns) {
    constexpr uint32_t kMark = 0xE02020, kBox = 0x2020E0;
    featureSprite(23, {rect(4, 4), rect(20, 10, kMark)});
    std::vector<tools::RectangleFrame> box(14, rect(2, 2));
    box[13] = rect(30, 12, kBox);
    featureSprite(36, box);
    auto* screen = picture();
    CutsceneDraw(screen->getGraphics());
    EXPECT_EQ(pixel(screen, 100, 5), rgb565(0xFFFFFF)) << "nothing without a sequence";

    levels().play.sequenceActive = 1;
    CutsceneDraw(screen->getGraphics());
    EXPECT_EQ(pixel(screen, 5, 5), rgb565(kMark)) << "the film mark over the top bar";
    for (int32_t y : {0, 15, 464, 479})
        EXPECT_EQ(pixel(screen, 100, y), 0) << y;
    for (int32_t y : {16, 463})
        EXPECT_EQ(pixel(screen, 100, y), rgb565(0xFFFFFF)) << y;
    EXPECT_EQ(pixel(screen, 325, 325), rgb565(0xFFFFFF)) << "no box while none is shown";

    dialogueBox().textBoxShown = 1;
    dialogueBox().textBoxSpeaker = kSpeakerNone;
    CutsceneDraw(screen->getGraphics());
    EXPECT_EQ(pixel(screen, 325, 325), rgb565(kBox)) << "the speaker box's frame";
}

} // namespace
} // namespace kelvra::test
