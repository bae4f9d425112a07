/*
 * Follows createPlayer from an input stream to a player. The manager asks how many bytes are
 * available, reads them in one block and gives what was delivered, together with the content type,
 * to the installed factory. ScriptedStream controls the stream's answers and records the reads,
 * while factory lambdas record what arrives. The factory is a global setting, so a test that
 * replaces it must restore the default with setPlayerFactory(nullptr).
 */
#include "classlib/media/Manager.h"

#include <gtest/gtest.h>

#include <string>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/InputStream.h"
#include "runtime/lang/Throwable.h"
#include "runtime/media/PlayerFactory.h"
#include "runtime/media/SoundPlayerOGG.h"
#include "runtime/media/SoundPlayerWAVE.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "tests/runtime/media/SoundFixtures.h"

namespace kelvra::test {
namespace {

using P = javax_microedition_media_Player;

ByteArray* byteArray(const Bytes& bytes) {
    ByteArray* array = newByteArray(static_cast<int32_t>(bytes.size()));
    // An empty vector gives an array of length 0 and skips the copy, since memcpy must not get a
    // null source even for zero bytes.
    if (!bytes.empty()) std::memcpy(array->data(), bytes.data(), bytes.size());
    return array;
}

// Takes an Object because that is what the elements of an ObjectArray are. The cast is unchecked,
// so callers must pass a String or null. Units are narrowed to char, which suits the ASCII names
// here.
std::string text(Object* s) {
    if (!s) return "<null>";
    auto* str = static_cast<String*>(s);
    std::string out;
    for (int32_t i = 0; i < str->length(); ++i)
        out += static_cast<char>(str->chars()[i]);
    return out;
}

// A stream that answers available() with a count of its own choosing, counts its block reads and,
// when told to, throws an IOException from them.
class ScriptedStream : public java_io_InputStream {
  public:
    ScriptedStream(ByteArray* bytes, int32_t available, bool fail)
        : m_bytes(bytes), m_available(available), m_fail(fail) {
        // m_bytes is a reference to a runtime object held in a C++ field, so the address of the
        // field is registered with the runtime. The count 1 must match the length of the list if
        // fields are added.
        void* const fields[] = {&m_bytes};
        registerReferenceFields(this, fields, 1);
    }
    static ScriptedStream* create(const Bytes& bytes, int32_t available, bool fail = false) {
        return newObject<ScriptedStream>(byteArray(bytes), available, fail);
    }
    int32_t read() override { return -1; }
    int32_t read(ByteArray* b, int32_t off, int32_t len) override {
        // The call is recorded before the failure check, so a read that throws is counted too.
        ++reads;
        lastOff = off;
        lastLen = len;
        if (m_fail) {
            // throwNew leaves the exception pending and returns, so the method has to leave by
            // itself. The 0 means that nothing was delivered.
            throwNew(Cls::java_io_IOException);
            return 0;
        }
        // No position is kept, so each call delivers from the start of m_bytes again. With 7 bytes
        // held and len 100, n is 7. An empty array gives 0, not the -1 that marks the end of a
        // stream.
        const int32_t n = std::min(len, m_bytes->length());
        if (n > 0) std::memcpy(b->data() + off, m_bytes->data(), static_cast<size_t>(n));
        return n;
    }
    using java_io_InputStream::read;
    int32_t available() override { return m_available; }

    int32_t reads = 0;
    // -1 is neither a real offset nor a real length, so these values show that no read has taken
    // place.
    int32_t lastOff = -1;
    int32_t lastLen = -1;

  private:
    ByteArray* m_bytes;
    int32_t m_available;
    bool m_fail;
};

class ManagerTest : public MediaFixture {
  protected:
    // A null type is passed on as a null String, which is how a caller leaves the content type
    // open.
    Object* create(java_io_InputStream* stream, const char* type) {
        return track(javax_microedition_media_Manager::createPlayer(
            stream, type ? String::initFromCString(type) : nullptr));
    }
};

TEST_F(ManagerTest, RefusalsAreNullWithoutAMessage) {
    const Bytes wav = wavFile({1, 16, 44100}, tone16(50, 1));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(create(nullptr, "audio/x-wav"), nullptr);

    ScriptedStream* none = ScriptedStream::create(wav, 0);
    EXPECT_EQ(create(none, "audio/x-wav"), nullptr) << "available() 0 even though read would deliver";
    // With 0 bytes available the call ends before the stream is read at all.
    EXPECT_EQ(none->reads, 0);

    // The default factory makes no player for MIDI, whether the type names it or, with no type
    // given, the first bytes MThd show it.
    EXPECT_EQ(create(java_io_ByteArrayInputStream::create(byteArray(wav)), "audio/midi"), nullptr);
    EXPECT_EQ(create(java_io_ByteArrayInputStream::create(byteArray({'M', 'T', 'h', 'd', 0, 0})), nullptr),
              nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // An exception from the stream gives null and stays pending for the caller.
    EXPECT_EQ(create(ScriptedStream::create(wav, static_cast<int32_t>(wav.size()), true), nullptr), nullptr);
    ASSERT_NE(pendingException(), nullptr);
    EXPECT_EQ(pendingException()->classId(), classTable().idOf(Cls::java_io_IOException));
}

TEST_F(ManagerTest, ReadsExactlyTheAvailableBytesOnceAndTheTypeDecides) {
    // The header claims far more than the stream offers: the player gets exactly available() bytes.
    const Bytes pcm = tone16(300, 1);
    const Bytes wav = wavFile({1, 16, 44100}, pcm, 0x100000);
    // That is the 44-byte WAVE header and 200 bytes of samples. After realize, pcmLength must be
    // 244 - 44 = 200 and not the 0x100000 claimed in the header.
    const int32_t offered = 44 + 200;
    ScriptedStream* stream = ScriptedStream::create(wav, offered);
    // The capitals show that the content type is matched without regard to case.
    Object* made = create(stream, "AUDIO/X-WAV");
    EXPECT_EQ(stream->reads, 1);
    EXPECT_EQ(stream->lastOff, 0);
    EXPECT_EQ(stream->lastLen, offered);
    auto* wave = dynamic_cast<SoundPlayerWAVE*>(made);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(dynamic_cast<SoundPlayerOGG*>(made), nullptr);
    EXPECT_EQ(wave->getState(), P::UNREALIZED);
    wave->realize();
    EXPECT_EQ(wave->pcmLength(), 200u);

    // "audio/ogg" on WAVE bytes makes an OGG player, which then cannot be realized.
    Object* mislabelled = create(java_io_ByteArrayInputStream::create(byteArray(wav)), "audio/ogg");
    ASSERT_NE(dynamic_cast<SoundPlayerOGG*>(mislabelled), nullptr);
    asPlayer(mislabelled)->realize();
    EXPECT_EQ(asPlayer(mislabelled)->getState(), P::UNREALIZED);

    // Without a type the first bytes decide.
    EXPECT_NE(
        dynamic_cast<SoundPlayerWAVE*>(create(java_io_ByteArrayInputStream::create(byteArray(wav)), nullptr)),
        nullptr);
    // Five bytes that begin with OggS are enough to choose the OGG player; a whole stream is not
    // needed until it is realized.
    Object* ogg = create(java_io_ByteArrayInputStream::create(byteArray({'O', 'g', 'g', 'S', 0})), nullptr);
    EXPECT_NE(dynamic_cast<SoundPlayerOGG*>(ogg), nullptr);
}

// The factory lambdas capture nothing, so their results and records go through these globals.
// Values stay from one test to the next, so a test has to clear or set them before relying on
// them.
Object* g_factoryResult = nullptr;
Bytes g_factoryData;
std::string g_factoryType;

// kelvra_qvga installs a factory of its own; the manager hands it what it read.
TEST_F(ManagerTest, CreatePlayerGoesThroughTheInstalledFactory) {
    setPlayerFactory([](const uint8_t* data, int32_t length, String* type) -> Object* {
        g_factoryData.assign(data, data + length);
        g_factoryType = text(type);
        return g_factoryResult;
    });
    // The manager hands back the factory's Object unchanged, so a String can serve as the player,
    // and comparing pointers settles it.
    g_factoryResult = String::initFromCString("a player");
    const Bytes midi = {'M', 'T', 'h', 'd', 1, 2, 3};
    EXPECT_EQ(create(java_io_ByteArrayInputStream::create(byteArray(midi)), "audio/midi"), g_factoryResult);
    EXPECT_EQ(g_factoryData, midi);
    EXPECT_EQ(g_factoryType, "audio/midi");
    // Null does not leave the manager without a factory: it brings back createPlayerForType, as
    // the next check shows.
    setPlayerFactory(nullptr);
    EXPECT_EQ(playerFactory(), &createPlayerForType);
    // The String was made in this test's runtime, so the global must not keep pointing at it.
    g_factoryResult = nullptr;
}

// A stream that delivers less than available() promised: only what it delivered reaches the factory,
// and nothing delivered makes no player.
TEST_F(ManagerTest, OnlyTheBytesTheStreamDeliveredReachTheFactory) {
    setPlayerFactory([](const uint8_t* data, int32_t length, String*) -> Object* {
        g_factoryData.assign(data, data + length);
        return String::initFromCString("a player");
    });
    const Bytes midi = {'M', 'T', 'h', 'd', 1, 2, 3};
    g_factoryData.clear();
    // The stream promises 100 bytes and holds 7. The read returns 7, and that must be the length
    // given to the factory, with no unused part of the buffer behind it.
    EXPECT_NE(create(ScriptedStream::create(midi, 100), nullptr), nullptr);
    EXPECT_EQ(g_factoryData, midi);
    g_factoryData.clear();
    // The null result shows that the factory was not called, because this lambda returns a String
    // even for zero bytes.
    EXPECT_EQ(create(ScriptedStream::create({}, 100), nullptr), nullptr);
    EXPECT_TRUE(g_factoryData.empty());
    setPlayerFactory(nullptr);
}

TEST_F(ManagerTest, SupportedContentTypesAndProtocolsAreFixedLists) {
    // The cast gives all three elements the type const char*. A bare nullptr has a type of its
    // own, and the element type of the list could not be deduced.
    for (const char* argument : {"file", "http", static_cast<const char*>(nullptr)}) {
        String* arg = argument ? String::initFromCString(argument) : nullptr;
        ObjectArray* types = javax_microedition_media_Manager::getSupportedContentTypes(arg);
        ASSERT_NE(types, nullptr);
        // Four slots hold three names and a null at the end, so code that walks the array has to
        // expect the null. The argument makes no difference to either list.
        ASSERT_EQ(types->length(), 4);
        EXPECT_EQ(text((*types)[0]), "audio/x-wav");
        EXPECT_EQ(text((*types)[1]), "audio/ogg");
        EXPECT_EQ(text((*types)[2]), "audio/midi");
        EXPECT_EQ((*types)[3], nullptr);
        ObjectArray* protocols = javax_microedition_media_Manager::getSupportedProtocols(arg);
        ASSERT_EQ(protocols->length(), 1);
        EXPECT_EQ(text((*protocols)[0]), "file");
    }
    EXPECT_EQ(mediaNullStub(String::initFromCString("x")), nullptr);
}

} // namespace
} // namespace kelvra::test
