#pragma once
// Natives of javax.microedition.media.Manager: the player factory behind createPlayer, and the fixed
// lists of content types and protocols. There is no MIDI or tone player and no player for locators.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class Object;
class String;
class java_io_InputStream;

class javax_microedition_media_Manager {
  public:
    // Reads exactly available() bytes from the stream, once, and hands them with the type to the
    // running program's player factory (runtime/media/PlayerFactory.h). Answers a new UNREALIZED
    // player, or null: a null stream, available() 0 or less, a type or data the factory has no player
    // for, or no memory. An exception the stream throws stays pending and gives null.
    static Object* createPlayer(java_io_InputStream* stream, String* type);
    // "audio/x-wav", "audio/ogg", "audio/midi" and a null last entry, whatever the protocol.
    static ObjectArray* getSupportedContentTypes(String* protocol);
    // "file", whatever the content type.
    static ObjectArray* getSupportedProtocols(String* contentType);
};

// A further native of the media classes: takes one reference and answers null.
Object* mediaNullStub(Object* ignored);

} // namespace kelvra
