// The sample data set's level 1 loaded and released through the real step tables under kelvra_qvga:
// every step of kinds 3 and 4 goes through with this program's forks, the level's sound entries are
// read and the menu sounds kept, the interface is not reloaded, and the feature sprites the level names
// are loaded with their module images built and their raw data released.
#include "game/flow/FlowState.h"
#include "game/world/WorldState.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/platform/Variant.h"
#include "tests/game/levels/loading/QvgaLoadFixture.h"
#include "tests/game/levels/loading/SampleLevelFixture.h"

namespace kelvra::test {
namespace {

class QvgaSampleLevelTest : public SampleLevelFixture {
  protected:
    void SetUp() override {
        SampleLevelFixture::SetUp();
        selectVariant(qvgaVariant());
        installSampleStringPool();
        serveSoundPack(servePack);
    }
};

TEST_F(QvgaSampleLevelTest, Level1LoadsAndReleasesWithThisProgramsSteps) {
    loadLevel();
    EXPECT_EQ(heldSoundEntries(), (std::vector<int>{4, 6, 7, 13, 16, 20, 23}));
    EXPECT_EQ(flow().canvas.layoutElementSprite, nullptr) << "the interface stays as the menus left it";
    ObjectArray* slots = world().level.featureSprites;
    ASSERT_NE(slots, nullptr);
    int loaded = 0;
    for (int n = 0; n < slots->length(); ++n) {
        auto* s = static_cast<ASprite*>((*slots)[n]);
        if (!s) continue;
        ++loaded;
        // Only the hero and slots 29 and 32 keep their raw data; every other slot has palette 0 cached.
        const bool keeps = n == 0 || n == 29 || n == 32;
        EXPECT_EQ(s->m_pixelData != nullptr, keeps) << "slot " << n;
        if (!keeps && s->m_moduleCount > 0 && s->m_flags & sprite::kFlagImageData) {
            EXPECT_NE(s->moduleImageSlots(0), nullptr) << "slot " << n;
        }
    }
    EXPECT_GT(loaded, 0);
    releaseLevel();
    EXPECT_EQ(heldSoundEntries(), (std::vector<int>{6, 25}));
    EXPECT_EQ(world().level.featureSprites, nullptr);
    EXPECT_EQ(pendingException(), nullptr);
}

} // namespace
} // namespace kelvra::test
