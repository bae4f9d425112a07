/*
 * Tests a sound clip that checks its arguments and passes the work on to the Player in its player
 * field. Some tests drive a real WAVE player over generated samples, move playback forward with
 * pump and compare the captured sound. The argument test swaps in a LoggingPlayer that records the
 * calls instead. A clip without a player must take the same calls quietly.
 */
#include "classlib/media/AudioClip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/lang/Throwable.h"
#include "runtime/media/SoundPlayerWAVE.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "tests/runtime/media/SoundFixtures.h"
#include "tests/runtime/support/PendingText.h"

namespace kelvra::test {
namespace {

using P = javax_microedition_media_Player;
using Clip = com_samsung_util_AudioClip;

ByteArray* byteArray(const Bytes& bytes) {
    ByteArray* array = newByteArray(static_cast<int32_t>(bytes.size()));
    // data() of an empty vector may be null, which memcpy does not allow even for zero bytes.
    if (!bytes.empty()) std::memcpy(array->data(), bytes.data(), bytes.size());
    return array;
}

// A Player that only writes down what is asked of it.
class LoggingPlayer : public Object, public javax_microedition_media_Player {
  public:
    explicit LoggingPlayer(std::vector<std::string>* log)
        : Object(Cls::javax_microedition_media_Player), m_log(log) {}
    void* getInterface(int32_t id) override {
        // The cast to P* has to come before the conversion to void*. With two base classes the
        // Player part need not start where the object starts, and a void* can no longer be
        // adjusted.
        return id == classTable().idOf(Cls::javax_microedition_media_Player) ? static_cast<P*>(this)
                                                                             : nullptr;
    }
    Object* getControl(String*) override { return nullptr; }
    ObjectArray* getControls() override { return nullptr; }
    void realize() override { m_log->push_back("realize"); }
    void prefetch() override { m_log->push_back("prefetch"); }
    void start() override { m_log->push_back("start"); }
    void stop() override { m_log->push_back("stop"); }
    void deallocate() override { m_log->push_back("deallocate"); }
    void close() override { m_log->push_back("close"); }
    int64_t setMediaTime(int64_t now) override { return now; }
    int64_t getMediaTime() override { return -1; }
    int32_t getState() override { return UNREALIZED; }
    int64_t getDuration() override { return -1; }
    String* getContentType() override { return nullptr; }
    void setLoopCount(int32_t count) override { m_log->push_back("setLoopCount " + std::to_string(count)); }

  private:
    // Points at a vector that belongs to the test, which must outlive the calls to this player.
    std::vector<std::string>* m_log;
};

class AudioClipTest : public MediaFixture {
  protected:
    Clip* clip(int32_t type, const Bytes& data) {
        Clip* c = Clip::create(type, byteArray(data), 0, static_cast<int32_t>(data.size()));
        // The player passed to track may be null: a refused type still gives a clip, only one
        // without a player.
        if (c) track(c->player);
        return c;
    }
};

TEST_F(AudioClipTest, OnlyTypesOneToThreeAreAccepted) {
    const Bytes wav = wavFile({1, 16, 44100}, tone16(50, 1));
    // 0 and 4 are the neighbours of the accepted range. The constructor leaves an exception
    // pending, but the object comes back all the same, so c can be used below.
    for (int32_t type : {0, 4, -1}) {
        Clip* c = clip(type, wav);
        EXPECT_EQ(takePending(),
                  "java_lang_IllegalArgumentException: Invalid clip type: " + std::to_string(type));
        EXPECT_EQ(c->player, nullptr);
    }
    // Types 1 to 3 never throw, even over data no player can use; only type 1 names a content type
    // the factory knows.
    const Bytes garbage(100, 0x33);
    struct Case {
        int32_t type;
        const Bytes* data;
        bool hasPlayer;
    };
    // The bytes are not judged at this stage: 100 bytes of 0x33 under type 1 still give a WAVE
    // player. Types 2 and 3 give none, even over good WAVE data.
    for (const Case& c :
         {Case{1, &wav, true}, Case{1, &garbage, true}, Case{2, &wav, false}, Case{3, &wav, false}}) {
        Clip* made = clip(c.type, *c.data);
        EXPECT_EQ(takePending(), "none") << c.type;
        EXPECT_EQ(made->player != nullptr, c.hasPlayer) << c.type;
        if (made->player) {
            EXPECT_NE(dynamic_cast<SoundPlayerWAVE*>(made->player), nullptr);
            EXPECT_EQ(asPlayer(made->player)->getState(), P::UNREALIZED) << "not realized by the constructor";
        }
    }
}

TEST_F(AudioClipTest, TheClipCopiesItsSliceOfTheArray) {
    const Bytes pcm = tone16(100, 1);
    const Bytes wav = wavFile({1, 16, 44100}, pcm);
    // Ten filler bytes go on each side, so the WAVE file starts at offset 10. A clip that ignored
    // the offset would begin with 0xEE and not with the header.
    Bytes padded(10, 0xEE);
    padded.insert(padded.end(), wav.begin(), wav.end());
    padded.resize(padded.size() + 10, 0xEE);
    ByteArray* array = byteArray(padded);
    Clip* c = Clip::create(1, array, 10, static_cast<int32_t>(wav.size()));
    track(c->player);
    std::memset(array->data(), 0, padded.size()); // later changes to the array do not reach the clip
    c->play(0, 0);
    pump(100);
    // PREFETCHED after playing means that the sound has run to its end. The capture must equal the
    // original samples although the array holds only zeros by now.
    EXPECT_EQ(asPlayer(c->player)->getState(), P::PREFETCHED);
    asPlayer(c->player)->close();
    EXPECT_EQ(takeCaptures()[0].pcm, pcm);

    // Offset 10 plus the full padded length runs 10 bytes past the end of the array. As with a bad
    // type, the clip exists but has no player.
    Clip* outside = Clip::create(1, array, 10, static_cast<int32_t>(padded.size()));
    EXPECT_EQ(takePending().rfind("java_lang_ArrayIndexOutOfBoundsException", 0), 0u);
    EXPECT_EQ(outside->player, nullptr);
}

TEST_F(AudioClipTest, PlayChecksTheLoopThenTheVolume) {
    std::vector<std::string> log;
    // Type 2 gives a clip without a player, so the field is free for the logging one.
    Clip* c = clip(2, {});
    c->player = newObject<LoggingPlayer>(&log);
    struct Case {
        int32_t loop;
        int32_t volume;
        const char* message;
    };
    // Loops from 0 to 255 and volumes from 0 to 5 are accepted, and the valid calls further down
    // use the ends of both ranges. The row with loop 256 and volume 9 breaks both limits and must
    // name the loop, which fixes the order of the checks.
    const Case cases[] = {
        {256, 1, "Invalid loop count: 256"}, {-1, 1, "Invalid loop count: -1"},
        {256, 9, "Invalid loop count: 256"}, {1, 6, "Invalid volume: 6"},
        {0, -1, "Invalid volume: -1"},
    };
    for (const Case& k : cases) {
        c->play(k.loop, k.volume);
        EXPECT_EQ(takePending(), std::string("java_lang_IllegalArgumentException: ") + k.message);
    }
    EXPECT_TRUE(log.empty()) << "a refused play leaves the Player alone";

    // Only a loop above 1 reaches setLoopCount; the volume is checked, never applied.
    c->play(0, 0);
    c->play(1, 5);
    c->play(2, 3);
    c->play(255, 0);
    c->pause();
    c->resume();
    c->stop();
    EXPECT_EQ(takePending(), "none");
    // Seven calls make nine entries. The first two plays log a start each, the next two put
    // setLoopCount before their start, and pause, resume and stop arrive at the Player as stop,
    // start and stop.
    const std::vector<std::string> expected = {
        "start", "start", "setLoopCount 2", "start", "setLoopCount 255", "start", "stop", "start", "stop"};
    EXPECT_EQ(log, expected);
}

TEST_F(AudioClipTest, TheFirstPlayFixesTheLoopCount) {
    const Bytes pcm = tone16(100, 1);
    Clip* c = clip(1, wavFile({1, 16, 44100}, pcm));
    c->play(3, 0);
    auto* wave = dynamic_cast<SoundPlayerWAVE*>(c->player);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->waveHeader().loops, 3u);
    pump(300);
    EXPECT_EQ(wave->getState(), P::PREFETCHED);
    // The player has left UNREALIZED by now, and the header keeps the 3 loops of the first play.
    // The 5 passes the range check but changes nothing.
    c->play(5, 0);
    EXPECT_EQ(wave->waveHeader().loops, 3u);
    pump(1000);
    EXPECT_EQ(wave->getState(), P::PREFETCHED);
    wave->close();
    // Three passes from each play make 6 copies in one capture. Had the second count been applied,
    // there would be 3 + 5 = 8.
    EXPECT_EQ(takeCaptures()[0].pcm, repeated(pcm, 6));
}

TEST_F(AudioClipTest, AClipWithoutAPlayerDoesNothing) {
    // The constructor that takes a name does not check the type, so 0 and 7 pass without an
    // exception, and it makes no player even for type 1.
    for (int32_t type : {0, 1, 7}) {
        Clip* named = Clip::create(type, String::initFromCString("\\sounds\\x.wav"));
        EXPECT_EQ(named->player, nullptr);
        EXPECT_EQ(takePending(), "none") << type;
    }
    Clip* unnamed = Clip::create(0, nullptr);
    EXPECT_EQ(unnamed->player, nullptr);
    // Loop 3 and volume 2 are within their limits, so these calls reach the point where the player
    // is missing.
    unnamed->play(3, 2);
    unnamed->pause();
    unnamed->resume();
    unnamed->stop();
    EXPECT_EQ(takePending(), "none");
    EXPECT_EQ(Clip::AudioClipAlwaysTrue(), 1);
}

} // namespace
} // namespace kelvra::test
