/*
 * Splits chains of linked points and checks both halves, the hero's hold and the burst at the cut,
 * then builds a chain between two trigger entries. Each table case rebuilds the object and emitter
 * tables, gets a hero, lays out a chain, cuts it and follows the links from both objects. A cut
 * that cannot be made returns 0 and leaves the chain whole. Points are known by their table
 * offsets, so the vectors compare identity and order, not positions.
 */
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "tests/game/world/objects/ObjectsFixture.h"

namespace kelvra::test {
namespace {

using ChainCutTest = ObjectsFixture;

TEST_F(ChainCutTest, Cuts) {
    struct Case {
        const char* name;
        std::function<void(cEntity*)> run;
    };
    const std::vector<Case> cases{
        {"right after the first point",
         [](cEntity*) {
             const int32_t o = LevelObjectCreate(0, 100, 100, 5, 8, 0, 0, 5, 2, 0);
             const std::vector<int32_t> c = chain(o);
             const int32_t n = ChainCut(o, c[1]);
             // The first chain already holds record 0 of the fresh tables, so a real new object is
             // above 0 and 0 can mean that nothing was cut.
             ASSERT_GT(n, 0);
             EXPECT_EQ(chain(o), (std::vector<int32_t>{c[0]}));
             EXPECT_EQ(chain(n), (std::vector<int32_t>{c[1], c[2], c[3], c[4]}));
             EXPECT_EQ(word(n, lobj::kParamB), -1);
             // The new piece remembers the object it came from. The old one loses its attach
             // point, since index 2 named c[2], which has moved to the new piece.
             EXPECT_EQ(word(n, lobj::kAttachPoint), o);
             EXPECT_EQ(word(o, lobj::kAttachPoint), -1);
             EXPECT_EQ(word(n, lobj::kParamC), 2);
             for (const int32_t part : {o, n}) {
                 EXPECT_EQ(word(part, lobj::kKind), 9);
                 EXPECT_EQ(word(part, lobj::kValue), 1400);
                 EXPECT_EQ(word(part, lobj::kTimer), 1400);
                 EXPECT_EQ(word(part, lobj::kParamA), 0);
             }
             // Filed at the head of the same cell.
             EXPECT_EQ(word(n, lobj::kGridCell), word(o, lobj::kGridCell));
             // A cell's list head is its fourth word, so a walk of the cell meets the new piece
             // first.
             EXPECT_EQ((*levelObjectState().levelObjectGrid)[word(o, lobj::kGridCell) + 3], n);
         }},
        {"at the hand point right after the first point cuts after it",
         [](cEntity* hero) {
             const int32_t o = LevelObjectCreate(0, 100, 100, 4, 8, 0, 0, 5, -1, 0);
             const std::vector<int32_t> c = chain(o);
             hero->heldSegment = c[1];
             hero->heldObject = o;
             hero->onLevelObject = 1;
             // With -1 the cut point comes from the hero's hand. As c[1] directly follows the
             // first point, the cut moves on to c[2]; naming c[1] outright, as above, leaves c[0]
             // alone.
             const int32_t n = ChainCut(o, -1);
             EXPECT_EQ(chain(o), (std::vector<int32_t>{c[0], c[1]}));
             EXPECT_EQ(chain(n), (std::vector<int32_t>{c[2], c[3]}));
             EXPECT_EQ(hero->heldSegment, -1);
             EXPECT_EQ(hero->heldObject, -1);
             EXPECT_EQ(hero->onLevelObject, 0);
         }},
        {"at a hand point that is also the last: nothing to cut",
         [](cEntity* hero) {
             const int32_t o = LevelObjectCreate(0, 100, 100, 2, 8, 0, 0, 5, -1, 0);
             const std::vector<int32_t> c = chain(o);
             hero->heldSegment = c[1];
             hero->onLevelObject = 1;
             // Moving on past c[1] finds no point in a chain of two. No record may be taken for
             // it, so the free head has to stay as it is, yet the hero still lets go.
             const int32_t free = levelObjectState().levelObjectFreeHead;
             EXPECT_EQ(ChainCut(o, -1), 0);
             EXPECT_EQ(word(o, lobj::kParamA), -1);
             EXPECT_EQ(word(o, lobj::kKind), 0);
             EXPECT_EQ(chain(o), c);
             EXPECT_EQ(levelObjectState().levelObjectFreeHead, free);
             EXPECT_EQ(hero->heldSegment, -1);
             EXPECT_EQ(hero->onLevelObject, 0);
         }},
        {"a chain with a pinned last point is turned round",
         [](cEntity*) {
             const int32_t o = LevelObjectCreate(1, 100, 100, 6, 8, 0, 0, 5, -1, 0);
             const std::vector<int32_t> c = chain(o);
             const int32_t n = ChainCut(o, c[2]);
             EXPECT_EQ(chain(o), (std::vector<int32_t>{c[0], c[1]}));
             // The piece is relinked from its far end, so the pinned c[5] becomes the first point
             // and the loose cut end c[2] the last.
             EXPECT_EQ(chain(n), (std::vector<int32_t>{c[5], c[4], c[3], c[2]}));
             EXPECT_EQ(pt(c[5], cpt::kFlags), cpt::kPinned);
             // Unlinking and linking again leaves each moved point its distance to the one before.
             EXPECT_EQ(pt(c[4], cpt::kSegmentLength), 16 * 256);
             EXPECT_EQ(pt(c[2], cpt::kSegmentLength), 16 * 256);
         }},
        {"a piece cut again gives paramC 1",
         [](cEntity*) {
             const int32_t o = LevelObjectCreate(0, 100, 100, 6, 8, 0, 0, 5, -1, 0);
             const int32_t n = ChainCut(o, chain(o)[2]);
             // The first cut leaves 2 in the new piece's paramC; cutting that piece in turn lowers
             // it to 1.
             EXPECT_EQ(word(ChainCut(n, chain(n)[2]), lobj::kParamC), 1);
         }},
        {"at the first point: the chain stays whole",
         [](cEntity* hero) {
             const int32_t o = LevelObjectCreate(0, 100, 100, 3, 8, 0, 0, 5, -1, 0);
             const std::vector<int32_t> c = chain(o);
             hero->heldSegment = c[1];
             // A cut here would leave the old object without points. The hold on c[1] is released
             // all the same.
             EXPECT_EQ(ChainCut(o, c[0]), 0);
             EXPECT_EQ(chain(o), c);
             EXPECT_EQ(word(o, lobj::kKind), 0);
             EXPECT_EQ(hero->heldSegment, -1);
         }},
        {"with no free record: the chain stays whole, no burst",
         [](cEntity*) {
             const int32_t o = LevelObjectCreate(0, 100, 100, 3, 8, 0, 0, 5, -1, 0);
             // One-point objects use up the table until creation answers -1. The new half needs a
             // record, so the cut must give up before it unlinks a point or starts an emitter.
             while (LevelObjectCreate(2, 500, 500, 1, 1, 0, 0, 5, -1, 0) != -1) {
             }
             const std::vector<int32_t> c = chain(o);
             EXPECT_EQ(ChainCut(o, c[1]), 0);
             EXPECT_EQ(chain(o), c);
             EXPECT_EQ(word(o, lobj::kKind), 0);
             EXPECT_EQ(effectState().emitterListHead, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LevelObjectsCreate());
        ASSERT_TRUE(EmitterTableInit());
        cEntity* hero = makeHero();
        c.run(hero);
        expectIntact();
    }
}

TEST_F(ChainCutTest, CutStartsABurstAtTheCut) {
    ASSERT_TRUE(EmitterTableInit());
    const int32_t o = LevelObjectCreate(0, 100, 100, 4, 8, 0, 0, 5, -1, 0);
    ChainCut(o, chain(o)[2]);
    const int32_t e = effectState().emitterListHead;
    ASSERT_NE(e, -1);
    EXPECT_EQ(EmitterField(e, emitter::kX), 100);
    // Points lie 2 x 8 = 16 px apart, so the third is at 100 + 2 x 16 = 132.
    EXPECT_EQ(EmitterField(e, emitter::kY), 132);
    EXPECT_EQ(EmitterField(e, emitter::kCapacity), 4);
    EXPECT_EQ(EmitterField(e, emitter::kAngle), 64);
    EXPECT_EQ(EmitterField(e, emitter::kAvailable), 4); // restarted
}

TEST_F(ChainCutTest, TriggerChainsRunBetweenLinkedEntries) {
    // Entries are 10 words long, so link 10 names the second one, while 55 is not the start of an
    // entry.
    makeTriggers({{{100, 200, 8, 8, 6, 10}}, {{276, 200, 8, 8, 0, 0}}, {{50, 50, 8, 8, 6, 55}}});
    TriggerChainsCreate();
    ASSERT_EQ(levelObjectState().levelObjectFreeCount, kLevelObjectCount - 1); // the bad link makes none
    const int32_t o = 0;
    EXPECT_EQ(word(o, lobj::kKind), 13);
    EXPECT_EQ(word(o, lobj::kPointCount), 12);
    // The ends are 276 - 100 = 176 px apart, but eleven segments of 14 px rest at 154, so the
    // chain starts out stretched.
    EXPECT_EQ(word(o, lobj::kLength), 11 * 14);
    const std::vector<int32_t> c = chain(o);
    // Creation hangs the chain straight down to y 200 + 154 = 354; the end is then moved to the
    // linked entry and pinned there, while kOldY keeps the first place.
    EXPECT_EQ(mapX(o, c[11]), 276);
    EXPECT_EQ(mapY(o, c[11]), 200);
    EXPECT_EQ(pt(c[11], cpt::kOldY), (200 + 11 * 14) * 256); // where it was laid out
    EXPECT_EQ(pt(c[11], cpt::kFlags), cpt::kPinned);
    expectIntact();
}

} // namespace
} // namespace kelvra::test
