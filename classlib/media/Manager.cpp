#include "classlib/media/Manager.h"

#include <algorithm>
#include <memory>
#include <new>

#include "classlib/io/InputStream.h"
#include "runtime/lang/String.h"
#include "runtime/media/PlayerFactory.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// A String array of the texts in order, each element a new String; a null text leaves its entry null.
// Null when the object pool cannot supply the array.
template <size_t N> ObjectArray* stringArray(const char* const (&texts)[N]) {
    ObjectArray* array = newObjectArray(nullptr, static_cast<int32_t>(N));
    if (!array) return nullptr;
    for (size_t i = 0; i < N; ++i)
        if (texts[i]) (*array)[static_cast<int32_t>(i)] = String::initFromCString(texts[i]);
    return array;
}

} // namespace

// The bytes are read into a buffer of the process heap, seen by the stream through a borrowed byte
// array. The array is emptied before the buffer goes, so a stream that kept it reads nothing rather
// than freed memory.
Object* javax_microedition_media_Manager::createPlayer(java_io_InputStream* stream, String* type) {
    if (!stream) return nullptr;
    const int32_t n = stream->available();
    if (exceptionPending(0) || n <= 0) return nullptr;
    std::unique_ptr<int8_t[]> bytes(new (std::nothrow) int8_t[static_cast<size_t>(n)]());
    if (!bytes) return nullptr;
    BorrowedByteArray* array = newBorrowedByteArray(bytes.get(), n);
    if (!array) return nullptr;
    const int32_t read = stream->read(array, 0, n);
    array->m_data = nullptr;
    array->m_length = 0;
    if (exceptionPending(0) || read <= 0) return nullptr;
    // Only the bytes the stream delivered: a short read must not hand the buffer's zeros on as sound.
    return playerFactory()(reinterpret_cast<const uint8_t*>(bytes.get()), std::min(read, n), type);
}

ObjectArray* javax_microedition_media_Manager::getSupportedContentTypes(String*) {
    static const char* const kTypes[] = {"audio/x-wav", "audio/ogg", "audio/midi", nullptr};
    return stringArray(kTypes);
}

ObjectArray* javax_microedition_media_Manager::getSupportedProtocols(String*) {
    static const char* const kProtocols[] = {"file"};
    return stringArray(kProtocols);
}

Object* mediaNullStub(Object*) {
    return nullptr;
}

} // namespace kelvra
