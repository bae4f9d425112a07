/*
 * Starts and stops the game's Players so that one is heard at a time. A play request passes the
 * enable flag, the priority list and the menu-music test, then stops what sounds, records its id
 * in gameSoundCurrent and starts the Player. That id and the Player's own state together answer
 * what is playing. Two paths share this logic, chosen by rawGameSounds: a table of Players filled
 * by the sound bank, or a single Player built from raw data at play time. On the first path the
 * bank must be loaded before a request can sound.
 */
#include "gamelib/sound/GameSound.h"

#include <initializer_list>
#include <mutex>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/media/Manager.h"
#include "gamelib/core/LibraryValues.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sound/SoundChannels.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/System.h"
#include "runtime/lang/Throwable.h"
#include "runtime/media/Player.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

using Player = javax_microedition_media_Player;

// Null stands for no table yet, an id out of range and an id not loaded, so callers need only one
// test.
Player* soundPlayer(int32_t id) {
    GameSoundStatics& s = gameSound();
    if (!s.gameSounds || id < 0 || id >= kGameSoundCount || id >= s.gameSounds->length()) return nullptr;
    return asPlayer((*s.gameSounds)[id]);
}

bool started(Player* player) {
    return player && player->getState() == Player::STARTED;
}

bool raw() {
    return libraryValues().rawGameSounds;
}

// The one Player of the raw-data manager.
Player* rawPlayer() {
    return asPlayer(gameSound().gameSoundPlayer);
}

bool startsWith(ByteArray* data, std::initializer_list<uint8_t> signature) {
    if (!data || data->length() < int32_t(signature.size())) return false;
    int32_t i = 0;
    for (uint8_t byte : signature)
        if (uint8_t((*data)[i++]) != byte) return false;
    return true;
}

// Follows the tests of GameSoundPlay, but builds the Player from the id's data on each request.
void playRaw(int32_t id) {
    GameSoundStatics& s = gameSound();
    if (!s.gameSoundEnabled || !s.gameSoundData || id < 0 || id >= s.gameSoundData->length()) return;
    auto* data = static_cast<ByteArray*>((*s.gameSoundData)[id]);
    if (!data) return;
    if (GameSoundListPlaying() && id != kGameSoundConfirm) return;
    if (GameSoundIsPlaying(kGameSoundMenuMusic)) return;
    if (id == 1) DebugPrintf("%s1\n", toCText(StringLiteralPool(pool::kSoundDebugPlay)).c_str());
    GameSoundStopAll();
    // Cleared before the new Player is built, so an early return below leaves no old Player for
    // GameSoundIsPlaying to ask.
    s.gameSoundPlayer = nullptr;
    if (pendingException()) return;
    s.gameSoundContentType = StringLiteralPool(GameSoundContentTypeOf(data));
    auto* stream = java_io_ByteArrayInputStream::create(data);
    if (!stream || pendingException()) return;
    s.gameSoundPlayer = javax_microedition_media_Manager::createPlayer(stream, s.gameSoundContentType);
    if (pendingException()) return;
    Player* player = rawPlayer();
    // A type or data the factory has no Player for leaves the sound silent.
    if (!player) return;
    s.gameSoundStartTicks[id] = java_lang_System::currentTimeMillis();
    s.gameSoundCurrent = id;
    player->start();
}

} // namespace

// The collector reads the references through this one static object, so its address must stay the
// same for the whole run.
GameSoundStatics& gameSound() {
    static GameSoundStatics statics;
    static std::once_flag rooted;
    std::call_once(rooted, [] {
        ObjectManager::addRootProvider([](RootVisitor& roots) {
            roots.visit(statics.gameSounds);
            roots.visit(statics.prioritySoundList);
            roots.visit(statics.soundContentType);
            roots.visit(statics.gameSoundData);
            roots.visit(statics.gameSoundPlayer);
            roots.visit(statics.gameSoundContentType);
        });
    });
    return statics;
}

// Assigns into the existing object, so the root provider keeps seeing the live fields.
void GameSoundDefaults() {
    gameSound() = GameSoundStatics{};
}

// Both must hold: the id was started last, and its Player is still STARTED. A sound that ran to
// its end keeps its id in gameSoundCurrent but answers 0 here.
int32_t GameSoundIsPlaying(int32_t id) {
    GameSoundStatics& s = gameSound();
    if (!s.gameSoundEnabled || id != s.gameSoundCurrent) return 0;
    return started(raw() ? rawPlayer() : soundPlayer(id)) ? 1 : 0;
}

int32_t GameSoundIsAnyPlaying() {
    GameSoundStatics& s = gameSound();
    if (!s.gameSoundEnabled) return 0;
    if (raw()) return started(rawPlayer()) ? 1 : 0;
    for (int32_t id = 0; id < kGameSoundCount; ++id)
        if (started(soundPlayer(id))) return 1;
    return 0;
}

int32_t GameSoundListPlaying() {
    GameSoundStatics& s = gameSound();
    if (!s.prioritySoundList) return 0;
    for (int32_t i = 0; i < s.prioritySoundList->length(); ++i)
        if ((*s.prioritySoundList)[i] == s.gameSoundCurrent) return GameSoundIsPlaying(s.gameSoundCurrent);
    return 0;
}

// Forgets the current id first, so code that needs it, such as cGamePause or the priority test,
// must read it before this call.
void GameSoundStopAll() {
    GameSoundStatics& s = gameSound();
    s.gameSoundCurrent = -1;
    if (raw()) {
        if (Player* p = rawPlayer()) p->stop();
        return;
    }
    if (!s.gameSounds) return;
    for (int32_t id = 0; id < kGameSoundCount; ++id) {
        if (Player* p = soundPlayer(id)) {
            p->stop();
            // An exception from one Player is dropped so that the rest are still stopped; a false
            // answer ends the loop.
            if (!dropPendingException()) return;
        }
    }
}

void GameSoundPlay(int32_t id) {
    if (raw()) return playRaw(id);
    GameSoundStatics& s = gameSound();
    Player* player = soundPlayer(id);
    if (!s.gameSoundEnabled || !player) return;
    // These two tests need gameSoundCurrent and so come before the stop-all. With sound 12 in the
    // list and playing, a request for 7 is refused and one for 6 goes on. With 25 playing, 6 is
    // refused as well, and so is 25 itself.
    if (GameSoundListPlaying() && id != kGameSoundConfirm) return;
    if (GameSoundIsPlaying(kGameSoundMenuMusic)) return;
    if (id == 1) DebugPrintf("%s1\n", toCText(StringLiteralPool(pool::kSoundDebugPlay)).c_str());
    GameSoundStopAll();
    if (pendingException()) return;
    s.gameSoundCurrent = id;
    player->start();
}

PoolConstant GameSoundContentTypeOf(ByteArray* data) {
    if (startsWith(data, {'R', 'I', 'F', 'F'})) return pool::kContentTypeWav;
    if (startsWith(data, {'O', 'g', 'g', 'S'})) return pool::kContentTypeOgg;
    // The factory takes data it does not recognise as MPEG, so an MP3 labelled MIDI would never play.
    if (startsWith(data, {'I', 'D', '3'})) return pool::kContentTypeMpeg;
    // The casts matter because the array's bytes are signed: 0xFF would read as -1. The bytes FF
    // FB match, as FB & E0 is E0; FF 1B does not, as 1B & E0 is 0, and falls through to MIDI.
    if (data && data->length() >= 2 && uint8_t((*data)[0]) == 0xFF && (uint8_t((*data)[1]) & 0xE0) == 0xE0)
        return pool::kContentTypeMpeg;
    return pool::kContentTypeMidi;
}

// The stop comes first. With gameSoundData gone, playRaw returns at once until the data is filled
// again.
void GameSoundRelease() {
    GameSoundStatics& s = gameSound();
    GameSoundStopAll();
    if (raw()) s.gameSoundData = nullptr;
}

void GameSoundPlayGuarded(int32_t, int32_t id, int32_t, int32_t) {
    if (gameSound().gameSoundEnabled && id >= 0 && id < kGameSoundCount) GameSoundPlay(id);
}

void GameSoundStopAllIfEnabled() {
    if (gameSound().gameSoundEnabled) GameSoundStopAll();
}

// Unlike GameSoundStopAllIfEnabled this also stops Players while sound is disabled, since
// GameSoundStopAll does not look at the enable flag.
void GameSoundStopAllUnlessMuted() {
    if (!gameSound().gameSoundMuted) GameSoundStopAll();
}

void cGamePause(int32_t gameState) {
    GameSoundStatics& s = gameSound();
    const bool resumable = gameState == kGameStatePlay || gameState == kGameStatePlay2 ||
                           gameState == kGameStateMainMenu || gameState == kGameStateTitle;
    // Must run before the stop-all below, which sets gameSoundCurrent to -1 and would lose the id
    // to resume.
    if (GameSoundIsAnyPlaying() && resumable) {
        s.gameSoundResumePending = true;
        s.gameSoundResumeId = s.gameSoundEnabled ? s.gameSoundCurrent : -1;
    }
    if (s.gameSoundEnabled) GameSoundStopAll();
    // The exchange sets the flag and tells whether it was clear, so a second pause does not stop
    // the channels again. The flag is already set when SoundStopAll works off the queues, so play
    // commands still waiting there do not start.
    if (zrlib().paused.exchange(1) == 0) SoundStopAll();
}

// Changes only the flag. Once it is false the playing queries answer 0 and
// GameSoundStopAllIfEnabled does nothing, so a caller that wants silence stops the sounds first.
void GameSoundSetEnabled(int32_t flag) {
    gameSound().gameSoundEnabled = flag != 0;
}

int32_t GameSoundIsEnabled() {
    return gameSound().gameSoundEnabled ? 1 : 0;
}

// Gives -1 both while disabled and after a stop-all; a sound that ended by itself still gives its
// id.
int32_t GameSoundCurrentId() {
    GameSoundStatics& s = gameSound();
    return s.gameSoundEnabled ? s.gameSoundCurrent : -1;
}

void GameDelayReset() {
    gameSound().gameDelay = 500;
}

// The order counts: SoundChannelsInit enables the channels, and soundSetMasterVolume does nothing
// before that. Each step is skipped once an exception is pending.
void SoundSystemInit() {
    PackReopenStream(StringLiteralPool(pool::kByteStringTable));
    if (!pendingException()) SoundChannelsInit(kGameSoundCount);
    if (!pendingException()) soundSetMasterVolume(100);
    if (!pendingException()) SoundBankLoad();
    java_lang_Throwable* thrown = pendingException();
    // A throwable that is not an Exception stays pending for the caller. The pending state is
    // cleared before printing, so the print does not run with it set.
    if (thrown && instanceOf(thrown, Cls::java_lang_Exception)) {
        clearPendingException();
        thrown->printStackTrace();
    }
}

void SoundBankLoad() {
    GameSoundStatics& s = gameSound();
    // The table itself marks the bank as loaded, so a load that ended early is not tried again.
    if (s.gameSounds) return;
    s.gameSounds = newObjectArray(nullptr, kGameSoundCount);
    if (!s.gameSounds) return;
    PackOpen(StringLiteralPool(pool::kPackSounds));
    // The game preloads only the menus' confirm sound and the menu music.
    for (int32_t id : {kGameSoundConfirm, kGameSoundMenuMusic}) {
        SoundEntryLoad(id);
        if (pendingException()) {
            // Loading ends quietly; what was loaded stays.
            dropPendingException();
            return;
        }
    }
    PackStreamClose();
}

void SoundEntryLoad(int32_t n) {
    GameSoundStatics& s = gameSound();
    if (n < 0 || !s.gameSounds || n >= s.gameSounds->length() || (*s.gameSounds)[n]) return;
    ByteArray* data = PackReadEntry(n);
    if (!data) return; // missing or damaged entry: the id stays unloaded
    auto startsWith = [data](const char* tag) {
        if (data->length() < 4) return false;
        for (int32_t i = 0; i < 4; ++i)
            if ((*data)[i] != static_cast<int8_t>(tag[i])) return false;
        return true;
    };
    int32_t type = pool::kContentTypeMidi;
    if (startsWith("RIFF"))
        type = pool::kContentTypeWav;
    else if (startsWith("OggS"))
        type = pool::kContentTypeOgg;
    s.soundContentType = StringLiteralPool(type);
    auto* stream = java_io_ByteArrayInputStream::create(data);
    if (!stream || pendingException()) return;
    Object* player = javax_microedition_media_Manager::createPlayer(stream, s.soundContentType);
    if (pendingException()) return;
    (*s.gameSounds)[n] = player;
    // The Player is in the table by now, so if realize or prefetch throws it stays there and a
    // later load of this id returns early.
    if (Player* p = asPlayer(player)) {
        p->realize();
        if (pendingException()) return;
        p->prefetch();
    }
}

} // namespace kelvra
