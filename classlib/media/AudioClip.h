#pragma once
// com.samsung.util.AudioClip: a phone maker's sound-clip API over one Player made from a byte array.
// The game never creates a clip; the class completes the library.
//
// Clip types and the content type each asks the player factory for: 1 "audio/x-wav", 2 "audio/mpeg",
// 3 "audio/midi" (string-pool entries). The factory knows WAVE and OGG only, so types 2 and 3 give a
// clip without a Player, which plays nothing and raises nothing.
//
// Exceptions go through the pending-exception word: the constructor or play leaves at once.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;

class com_samsung_util_AudioClip : public Object {
  public:
    static constexpr int32_t kMaxLoop = 255;
    static constexpr int32_t kMaxVolume = 5;

    // (type, data, offset, length): a type outside 1..3 throws IllegalArgumentException with the
    // invalid-type text followed by the type; otherwise length bytes of data from offset are copied and
    // given, through a ByteArrayInputStream, to Manager.createPlayer with the type's content type. The
    // Player is not realized. A null array is reported as a null pointer, a range outside it throws
    // ArrayIndexOutOfBoundsException; both leave the clip without a Player.
    com_samsung_util_AudioClip(int32_t type, ByteArray* data, int32_t offset, int32_t length);
    // (type, file name): neither is checked or used; the clip has no Player.
    com_samsung_util_AudioClip(int32_t type, String* fileName);

    // New clips; null when the object pool cannot supply the object. The caller checks for a pending
    // exception, as after any constructor.
    static com_samsung_util_AudioClip* create(int32_t type, ByteArray* data, int32_t offset, int32_t length);
    static com_samsung_util_AudioClip* create(int32_t type, String* fileName);

    // loop 0..255 and volume 0..5 (checked in that order), otherwise IllegalArgumentException with the
    // matching text followed by the value. A loop above 1 is handed to setLoopCount, then the Player
    // starts. The first play realizes the Player, which fixes its loop count for every later play. The
    // volume is not applied.
    void play(int32_t loop, int32_t volume);
    // The Player's stop.
    void pause();
    // The Player's start.
    void resume();
    // The Player's stop.
    void stop();

    // Answers true and does nothing else.
    static int32_t AudioClipAlwaysTrue();

    // The field initialiser: Player null, and the field made known to the collector. The constructors
    // carry out the same step themselves; nothing calls this one.
    void initFields();

    Object* player = nullptr;

  private:
    void registerFields();
};

} // namespace kelvra
