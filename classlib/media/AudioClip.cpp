/*
 * Plays a sound through one Player that the byte-array constructor makes from a private copy of
 * the caller's data. The constructors register the player field first and then fill it, leaving it
 * null whenever a check, an allocation or the factory fails. The playback methods fetch the Player
 * afresh through asPlayer and do nothing without one, so a clip whose construction failed can
 * still be called. Failed argument checks raise a pending exception and return at once.
 */
#include "classlib/media/AudioClip.h"

#include <algorithm>
#include <cstdint>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/media/Manager.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/System.h"
#include "runtime/lang/Throwable.h"
#include "runtime/media/Player.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// IllegalArgumentException whose message is the pooled text followed by the value in decimal.
void throwIllegalArgument(int32_t literal, int32_t value) {
    StringBuffer* text = StringBuffer::create();
    String* message = nullptr;
    // Without a StringBuffer the exception is still raised, only with a null message.
    if (text) {
        text->append(StringLiteralPool(literal));
        text->append(value);
        message = text->toString();
    }
    throwNew(Cls::java_lang_IllegalArgumentException, message);
}

// The content type of a valid clip type.
int32_t contentTypeLiteral(int32_t type) {
    switch (type) {
    case 1:
        return pool::kClipContentType1;
    case 2:
        return pool::kClipContentType2;
    // The constructor has already limited the type to 1..3, so this branch stands for 3.
    default:
        return pool::kContentTypeMidi;
    }
}

// The file-name constructor asks for its Player inside a handler that drops any Exception.
constexpr int32_t kStubSite = 1;
// The entry spans site 1, the number the file-name constructor passes to exceptionPending; both
// use kStubSite and must stay in step.
constexpr ExceptionHandlerEntry kDropException[] = {
    {Cls::java_lang_Exception, kStubSite, kStubSite + 1},
    kEndOfHandlers,
};

} // namespace

void com_samsung_util_AudioClip::registerFields() {
    void* const fields[] = {&player};
    registerReferenceFields(this, fields, 1);
}

void com_samsung_util_AudioClip::initFields() {
    player = nullptr;
    registerFields();
}

com_samsung_util_AudioClip::com_samsung_util_AudioClip(int32_t type, ByteArray* data, int32_t offset,
                                                       int32_t length)
    : Object(Cls::com_samsung_util_AudioClip) {
    // Registration comes before the first return and the first allocation, so the collector knows
    // the field even in a clip that gets no Player.
    registerFields();
    if (type < 1 || type > 3) {
        throwIllegalArgument(pool::kInvalidClipType, type);
        return;
    }
    String* contentType = StringLiteralPool(contentTypeLiteral(type));
    if (!data) {
        reportNullPointer();
        return;
    }
    // The sum is taken in 64 bits because two large int32 values would overflow. With 10 bytes,
    // offset 4 and length 6 pass (10 is not above 10), while offset 4 and length 7 do not.
    if (offset < 0 || length < 0 || int64_t{offset} + length > data->length()) {
        // The index named is the first one the copy would have needed outside the array.
        const int64_t end = int64_t{offset} + length;
        // The end may not fit in 32 bits, so it is capped before the cast: offset 2147483647 with
        // length 1 names index 2147483647.
        const int32_t index = offset < 0   ? offset
                              : length < 0 ? length
                                           : static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
        athrow(newArrayIndexOutOfBoundsException(index));
        return;
    }
    // The stream reads from this copy, so the caller may change or reuse its array afterwards.
    ByteArray* copy = newByteArray(length);
    if (!copy) return;
    java_lang_System::arraycopy(data, offset, copy, 0, length);
    java_io_ByteArrayInputStream* stream = java_io_ByteArrayInputStream::create(copy);
    if (!stream) return;
    player = javax_microedition_media_Manager::createPlayer(stream, contentType);
}

com_samsung_util_AudioClip::com_samsung_util_AudioClip(int32_t, String* fileName)
    : Object(Cls::com_samsung_util_AudioClip) {
    registerFields();
    player = mediaNullStub(fileName);
    if (exceptionPending(kStubSite)) findExceptionHandler(kDropException);
}

com_samsung_util_AudioClip* com_samsung_util_AudioClip::create(int32_t type, ByteArray* data, int32_t offset,
                                                               int32_t length) {
    return newObject<com_samsung_util_AudioClip>(type, data, offset, length);
}

com_samsung_util_AudioClip* com_samsung_util_AudioClip::create(int32_t type, String* fileName) {
    return newObject<com_samsung_util_AudioClip>(type, fileName);
}

void com_samsung_util_AudioClip::play(int32_t loop, int32_t volume) {
    if (loop < 0 || loop > kMaxLoop) {
        throwIllegalArgument(pool::kInvalidLoopCount, loop);
        return;
    }
    if (volume < 0 || volume > kMaxVolume) {
        throwIllegalArgument(pool::kInvalidVolume, volume);
        return;
    }
    // Arguments are checked before this test, so a clip without a Player still throws for a bad
    // loop or volume.
    javax_microedition_media_Player* p = asPlayer(player);
    if (!p) return;
    // Loops 0 and 1 leave the Player's own count alone; play(3, 5) sets it to 3 before the start.
    if (loop > 1) p->setLoopCount(loop);
    p->start();
}

void com_samsung_util_AudioClip::pause() {
    if (javax_microedition_media_Player* p = asPlayer(player)) p->stop();
}

void com_samsung_util_AudioClip::resume() {
    if (javax_microedition_media_Player* p = asPlayer(player)) p->start();
}

void com_samsung_util_AudioClip::stop() {
    if (javax_microedition_media_Player* p = asPlayer(player)) p->stop();
}

int32_t com_samsung_util_AudioClip::AudioClipAlwaysTrue() {
    return 1;
}

} // namespace kelvra
