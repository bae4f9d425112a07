// The sound bank as the canvas's construction leaves it: of a pack holding every sound id, exactly the
// confirm sound 6 and the menu music 25 are loaded, ready to play, and a later load changes nothing.
#include <map>

#include "gamelib/sound/GameSound.h"
#include "tests/game/flow/FlowFixture.h"

namespace kelvra::test {
namespace {

class SoundBankTest : public FlowFixture {};

TEST_F(SoundBankTest, ConstructionLeavesExactlySoundsSixAndTwentyFiveLoaded) {
    std::map<int, Bytes> entries;
    for (int id = 0; id < kGameSoundCount; ++id)
        entries[id] = {static_cast<uint8_t>(id)};
    servePack("/sounds", entries);

    cGame* game = newObject<cGame>();
    ASSERT_NE(game, nullptr);
    cGameInit(game, nullptr, nullptr);
    ASSERT_EQ(pendingException(), nullptr);

    ObjectArray* sounds = gameSound().gameSounds;
    ASSERT_NE(sounds, nullptr);
    for (int32_t id = 0; id < kGameSoundCount; ++id) {
        MediaPlayer* player = asPlayer((*sounds)[id]);
        if (id == 6 || id == 25) {
            ASSERT_NE(player, nullptr) << id;
            EXPECT_EQ(player->getState(), MediaPlayer::PREFETCHED) << id;
        } else {
            EXPECT_EQ(player, nullptr) << id;
        }
    }

    // A level's release step loads the bank again: the players stay the same objects.
    Object* six = (*sounds)[6];
    SoundBankLoad();
    EXPECT_EQ(gameSound().gameSounds, sounds);
    EXPECT_EQ((*sounds)[6], six);
}

} // namespace
} // namespace kelvra::test
