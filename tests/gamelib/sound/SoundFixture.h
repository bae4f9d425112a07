#pragma once
// Shared pieces of the sound tests: a scripted Player that logs its calls (and can raise a throwable
// from one of them) made by a stand-in player factory, packs served from memory, and a fixture over the
// media tests' one (pools, string pool, wave device paced by hand and recording) that resets the sound
// statics around each test and closes every player the sound code made.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "classlib/io/ByteArrayInputStream.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sound/SoundChannels.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/Throwable.h"
#include "runtime/media/PlayerFactory.h"
#include "tests/runtime/media/SoundFixtures.h"
#include "tools/lib/PackWriter.h"

namespace kelvra::test {

using MediaPlayer = javax_microedition_media_Player;

inline std::vector<std::string> g_calls;
// The call ("tag:what") that raises g_throwClass instead of acting.
inline std::string g_throwOn;
inline Cls g_throwClass = Cls::java_io_IOException;

class ScriptedPlayer : public Object, public MediaPlayer {
  public:
    explicit ScriptedPlayer(int32_t tag) : Object(Cls::javax_microedition_media_Player), tag(tag) {}
    void* getInterface(int32_t id) override {
        return id == classTable().idOf(Cls::javax_microedition_media_Player) ? static_cast<MediaPlayer*>(this)
                                                                             : nullptr;
    }
    Object* getControl(String*) override { return nullptr; }
    ObjectArray* getControls() override { return nullptr; }
    void realize() override {
        if (note("realize") && state < REALIZED) state = REALIZED;
    }
    void prefetch() override {
        if (note("prefetch")) state = PREFETCHED;
    }
    void start() override {
        if (note("start")) state = STARTED;
    }
    void stop() override {
        if (note("stop") && state == STARTED) state = PREFETCHED;
    }
    void deallocate() override {
        if (note("deallocate") && state == PREFETCHED) state = REALIZED;
    }
    void close() override {
        if (note("close")) state = CLOSED;
    }
    int64_t setMediaTime(int64_t t) override { return t; }
    int64_t getMediaTime() override { return 0; }
    int32_t getState() override { return state; }
    int64_t getDuration() override { return -1; }
    String* getContentType() override { return nullptr; }
    void setLoopCount(int32_t count) override { note("loops" + std::to_string(count)); }

    int32_t state = UNREALIZED;
    int32_t tag;

  private:
    bool note(const std::string& what) {
        const std::string call = std::to_string(tag) + ":" + what;
        g_calls.push_back(call);
        if (call != g_throwOn) return true;
        throwNew(g_throwClass);
        return false;
    }
};

// The first data byte becomes the player's tag.
inline Object* scriptedFactory(const uint8_t* data, int32_t length, String*) {
    return length > 0 ? newObject<ScriptedPlayer>(data[0]) : nullptr;
}

inline ScriptedPlayer* scripted(Object* object) {
    return static_cast<ScriptedPlayer*>(object);
}

inline ByteArray* toByteArray(const Bytes& bytes) {
    ByteArray* array = newByteArray(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(array->data(), bytes.data(), bytes.size());
    return array;
}

inline std::map<std::string, Bytes>& g_soundFiles() {
    static std::map<std::string, Bytes> files;
    return files;
}

inline java_io_InputStream* openSoundFile(String* name) {
    auto it = g_soundFiles().find(toCText(name));
    if (it == g_soundFiles().end()) return nullptr;
    return java_io_ByteArrayInputStream::create(toByteArray(it->second));
}

// A player for every game sound under either program's manager (one Player per id, or the raw data a
// Player is made from), game sound on or off; the sounds started since show in scriptedSoundsStarted.
// The caller installs scriptedFactory and resets the sound statics after.
inline void scriptedSoundsReady(bool on) {
    GameSoundStatics& s = gameSound();
    s.gameSoundEnabled = on;
    s.gameSounds = newObjectArray(nullptr, kGameSoundCount);
    s.gameSoundData = newObjectArray(nullptr, kGameSoundCount);
    for (int32_t id = 0; id < kGameSoundCount; ++id) {
        (*s.gameSounds)[id] = newObject<ScriptedPlayer>(id);
        ByteArray* data = newByteArray(1);
        (*data)[0] = int8_t(id);
        (*s.gameSoundData)[id] = data;
    }
    g_calls.clear();
}

// The ids of the scripted players started, in order.
inline std::vector<int32_t> scriptedSoundsStarted() {
    std::vector<int32_t> ids;
    for (const std::string& c : g_calls)
        if (c.size() > 6 && c.compare(c.size() - 6, 6, ":start") == 0) ids.push_back(std::stoi(c));
    return ids;
}

class SoundFixture : public MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        resetStatics();
        g_calls.clear();
        g_throwOn.clear();
        g_throwClass = Cls::java_io_IOException;
        g_soundFiles().clear();
        setPackStreamOpener(openSoundFile);
        setPlayerFactory(scriptedFactory);
    }
    void TearDown() override {
        closeAll(soundChannels().channelPlayer);
        closeAll(soundChannels().soundPlayerCache);
        closeAll(gameSound().gameSounds);
        setPlayerFactory(nullptr);
        resetStatics();
        g_soundFiles().clear();
        MediaFixture::TearDown();
    }

    static void resetStatics() {
        SoundChannelDefaults();
        GameSoundDefaults();
        clearPackStatics();
        zrlib().paused = 0;
        zrlibServices() = ZRLibServices{};
    }
    static void closeAll(ObjectArray* players) {
        for (int32_t i = 0; players && i < players->length(); ++i)
            if (MediaPlayer* p = asPlayer((*players)[i])) p->close();
        clearPendingException();
    }

    // Pack `name` with the entries given by number; the others empty.
    static void servePack(const std::string& name, const std::map<int, Bytes>& entries) {
        for (auto& file : tools::PackWriter::storedEntries(entries).build(name, u"."))
            g_soundFiles()[file.name] = file.data;
    }

    static std::vector<std::string> callsOf(int tag) {
        std::vector<std::string> out;
        const std::string prefix = std::to_string(tag) + ":";
        for (const std::string& c : g_calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
        return out;
    }
};

} // namespace kelvra::test
