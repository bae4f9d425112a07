#pragma once
// The text pack: one pack entry holding every text the game shows, decoded at load into a table of
// Strings and handed out by number; around it the text tools of the interface code (placeholder
// formatting, token replacement, the library's own UTF-8 decoder) and the 15 pooled strings.
//
// Entry layout, little-endian: count C, C end offsets (string i runs from the end of string i - 1, or
// 0, to its own end), then the string data without separators. An empty string stands for no text.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class String;
class java_io_InputStream;

inline constexpr int32_t kPooledStringCount = 15;

struct TextStatics {
    int32_t textCount = 0;
    String* textEncoding = nullptr;   // pool entry 62; read from the pool when not yet stored
    ByteArray* textData = nullptr;    // only while loading
    IntArray* textOffsets = nullptr;  // [C + 1], element 0 is 0; only while loading
    ObjectArray* textCache = nullptr; // the decoded texts; null elements for empty ones
    // The pack entry the texts came from; -1 while no text is loaded. Lists that name texts follow it,
    // since a program may number the same text differently in two entries.
    int32_t textPackEntry = -1;
    String* pooledStrings[kPooledStringCount] = {};
};

// The text statics; the first call makes their references collector roots.
TextStatics& textStatics();
// Forgets everything: start of a run and tests.
void clearTextStatics();
// What the library's static initialiser stores: the text encoding (pool entry 62) and the pooled
// strings (pool entries 65 to 79).
void TextStaticInit();

// Replaces the text pack with entry `entry` of pack `pack`; the pack stays current with its stream
// closed. An entry that cannot be read or does not hold a sound text pack leaves an empty one (with a
// diagnostic).
void PackLoadTextPack(String* pack, int32_t entry);
void TextPreloadAll();
// `text` with every occurrence of `token` replaced by `replacement`; `text` itself when there is none
// (and for an empty token, which would occur everywhere).
String* buildPopupText(String* text, String* token, String* replacement);
// formatText with the one parameter `param`.
String* formatTextWithNumber(String* text, String* param);

// The text operations of the game library (methods of ZRLib, which forwards to them).
namespace zrtext {

// Text n; null for an empty text, a number outside the pack, and when no pack is loaded.
String* getString(int32_t n);
void freeTextPack();
// `text` with its placeholders '%', any character, digit d replaced by params[d]. The result starts
// with pool entry 44; a text without '%' comes back as the same object. A '%' without a digit two
// places on, or whose digit names no parameter, stays as ordinary text.
String* formatText(String* text, ObjectArray* params);
// Pooled string i for i in 0..14, else null.
String* getPooledString(int32_t i);
// Reads a text pack of `size` bytes from `in` into textCount, textOffsets and textData; the bytes
// consumed. A count or end offsets that do not fit in `size`, offsets that fall, or a stream that ends
// early leave an empty text pack (with a diagnostic).
int32_t loadTextPack(java_io_InputStream* in, int32_t size);
// The library's UTF-8 decoder over b[off .. off + len): one- to three-byte forms; anything else ends
// the decoding with pool entry 44 as the result.
String* utf8ToChars(ByteArray* b, int32_t off, int32_t len);

} // namespace zrtext

} // namespace kelvra
