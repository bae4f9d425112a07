/*
 * Loads the texts of one pack entry, hands them out by number and fills placeholders in them.
 * PackLoadTextPack drives the loading: it frees the old texts, positions the entry through the
 * pack reader, lets loadTextPack parse offsets and bytes into TextStatics, and has TextPreloadAll
 * turn them into strings. From then on getString answers from textCache and the raw bytes are
 * gone. A load that fails at some step leaves an empty text pack with a count of 0, for which
 * getString gives null.
 */
#include "gamelib/data/TextPack.h"

#include <mutex>
#include <string>
#include <vector>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/InputStream.h"
#include "classlib/io/StreamChecks.h"
#include "gamelib/data/Pack.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

std::u16string unitsOf(String* s) {
    return s ? std::u16string(s->chars(), size_t(s->length())) : std::u16string(u"null");
}

String* stringOf(const std::u16string& units) {
    return String::initFromUnits(units.data(), 0, int32_t(units.size()));
}

String* textEncoding() {
    TextStatics& t = textStatics();
    // Filled on demand, so getString can decode even if TextStaticInit has not run or the statics
    // were cleared since.
    if (!t.textEncoding) t.textEncoding = StringLiteralPool(pool::kTextEncoding);
    return t.textEncoding;
}

// An empty text pack: nothing to hand out.
void dropLoadingState() {
    TextStatics& t = textStatics();
    t.textCount = 0;
    t.textData = nullptr;
    t.textOffsets = nullptr;
}

} // namespace

TextStatics& textStatics() {
    static TextStatics statics;
    static std::once_flag rooted;
    std::call_once(rooted, [] {
        ObjectManager::addRootProvider([](RootVisitor& roots) {
            roots.visit(statics.textEncoding);
            roots.visit(statics.textData);
            roots.visit(statics.textOffsets);
            roots.visit(statics.textCache);
            for (String* s : statics.pooledStrings)
                roots.visit(s);
        });
    });
    return statics;
}

void clearTextStatics() {
    textStatics() = TextStatics{};
}

void TextStaticInit() {
    TextStatics& t = textStatics();
    t.textEncoding = StringLiteralPool(pool::kTextEncoding);
    // Relies on the pool entries lying one after another from kLanguageEn, in the order of the
    // indexes that getPooledString takes.
    for (int32_t i = 0; i < kPooledStringCount; ++i)
        t.pooledStrings[i] = StringLiteralPool(pool::kLanguageEn + i);
}

void PackLoadTextPack(String* pack, int32_t entry) {
    zrtext::freeTextPack();
    PackOpen(pack);
    int32_t size = PackPositionAtEntry(entry);
    if (size >= 0) {
        PackStatics& s = packStatics();
        java_io_InputStream* in = s.packStream;
        if (s.packCompressed) {
            ByteArray* bytes = PackReadPositionedEntry(size);
            in = bytes ? java_io_ByteArrayInputStream::create(bytes) : nullptr;
            // The bound for loadTextPack must be the expanded length here, since the entry size
            // counts compressed bytes.
            size = bytes ? bytes->length() : 0;
        }
        if (in) zrtext::loadTextPack(in, size);
    }
    // loadTextPack reads packStream without advancing packPosition, so the stream is closed here
    // and the next pack read starts from a fresh one.
    PackStreamClose();
    // Also runs after a failed load: with a count of 0 it installs an empty cache.
    TextPreloadAll();
    TextStatics& t = textStatics();
    t.textPackEntry = t.textCount > 0 ? entry : -1;
}

void TextPreloadAll() {
    TextStatics& t = textStatics();
    ObjectArray* cache = newObjectArray(nullptr, t.textCount);
    if (!cache) {
        // Without a cache the count goes to 0 as well, so that no text number stays valid.
        dropLoadingState();
        return;
    }
    for (int32_t i = 0; i < t.textCount; ++i)
        (*cache)[i] = zrtext::getString(i);
    t.textData = nullptr;
    t.textOffsets = nullptr;
    // Set last: while textCache is null, getString decodes from textData, which is what the loop
    // above needs.
    t.textCache = cache;
}

String* buildPopupText(String* text, String* token, String* replacement) {
    if (!io::checkNotNull(text) || !io::checkNotNull(token) || !io::checkNotNull(replacement)) return text;
    const std::u16string needle = unitsOf(token);
    // An empty token would be found at position 0 again and again, and the loop below would not
    // end.
    if (needle.empty()) return text;
    std::u16string buffer = unitsOf(text);
    // Deleting a token can join text into a new occurrence, which is found in turn.
    std::vector<size_t> positions;
    // All tokens are deleted before anything is inserted, so a replacement that itself contains
    // the token is not replaced again. In "a#b#c" the token "#" is found at 1 and then, in "ab#c",
    // at 2.
    for (size_t at = buffer.find(needle); at != std::u16string::npos; at = buffer.find(needle)) {
        positions.push_back(at);
        buffer.erase(at, needle.size());
    }
    if (positions.empty()) return text;
    const std::u16string with = unitsOf(replacement);
    // Positions refer to the text without tokens, so each one moves on by what was inserted before
    // it. With "XY" the positions 1 and 2 become 1 and 2 + 2 = 4, which turns "abc" into
    // "aXYbXYc".
    for (size_t j = 0; j < positions.size(); ++j) {
        // Occurrences joined by a deletion can come back shifted past the end; those insert nothing.
        const size_t at = positions[j] + j * with.size();
        if (at <= buffer.size()) buffer.insert(at, with);
    }
    return stringOf(buffer);
}

String* formatTextWithNumber(String* text, String* param) {
    ObjectArray* params = newObjectArray(nullptr, 1);
    if (!params) return nullptr;
    (*params)[0] = param;
    // With a single parameter, just placeholders with the digit 0 are filled; those with other
    // digits stay in the text as they are.
    return zrtext::formatText(text, params);
}

namespace zrtext {

String* getString(int32_t n) {
    TextStatics& t = textStatics();
    if (n < 0 || n >= t.textCount) return nullptr;
    if (t.textCache) return n < t.textCache->length() ? static_cast<String*>((*t.textCache)[n]) : nullptr;
    if (!t.textOffsets || !t.textData) return nullptr;
    const int32_t start = (*t.textOffsets)[n];
    const int32_t end = (*t.textOffsets)[n + 1];
    // Offsets 0, 5, 5, 9 give text 0 the bytes 0 to 4, text 1 none and text 2 the bytes 5 to 8. An
    // empty text is answered with null, so callers cannot tell it from a number out of range.
    if (start == end) return nullptr;
    return String::create(t.textData, start, end - start, textEncoding());
}

void freeTextPack() {
    TextStatics& t = textStatics();
    if (t.textCache) {
        // The slots are emptied too, so the strings are released even if the array itself is still
        // referenced elsewhere.
        for (int32_t i = 0; i < t.textCache->length(); ++i)
            (*t.textCache)[i] = nullptr;
        t.textCache = nullptr;
    }
    dropLoadingState();
    t.textPackEntry = -1;
}

// A placeholder is three units long: '%', one unit that is not looked at, and the digit that
// selects the parameter. "HP %i0/%i1" with the parameters 7 and 9 gives "HP 7/9". One digit is
// read, so "%i12" is parameter 1 followed by a 2.
String* formatText(String* text, ObjectArray* params) {
    if (!io::checkNotNull(text)) return nullptr;
    if (text->indexOf(u'%') < 0) return text;
    const char16_t* units = text->chars();
    const int32_t length = text->length();
    std::u16string result = unitsOf(StringLiteralPool(pool::kEmpty));
    int32_t copied = 0;
    int32_t from = 0;
    for (;;) {
        int32_t i = text->indexOf(u'%', from);
        if (i < 0 || i == length - 1) break;
        const int32_t digitAt = i + 2;
        const bool digit = digitAt < length && units[digitAt] >= u'0' && units[digitAt] <= u'9';
        const int32_t d = digit ? units[digitAt] - u'0' : -1;
        if (!digit || !params || d >= params->length()) {
            // Not a usable placeholder: copied stays where it is, so the '%' reaches the result
            // with the next piece of plain text.
            from = i + 1;
            continue;
        }
        Object* param = (*params)[d];
        result.append(units + copied, size_t(i - copied));
        result += param ? unitsOf(callToString(param)) : std::u16string(u"null");
        // The search goes on in the original text, so a '%' inside an inserted parameter is not
        // expanded.
        copied = from = i + 3;
    }
    result.append(units + copied, size_t(length - copied));
    return stringOf(result);
}

String* getPooledString(int32_t i) {
    if (i < 0 || i >= kPooledStringCount) return nullptr;
    return textStatics().pooledStrings[i];
}

// The entry is a count, that many end offsets of 4 bytes each, then the text bytes. With a count
// of 2 and ends 3 and 5 it takes 4 + 8 + 5 = 17 bytes. The return value is the number of bytes
// consumed, also after a refusal.
int32_t loadTextPack(java_io_InputStream* in, int32_t size) {
    TextStatics& t = textStatics();
    dropLoadingState();
    const int32_t before = packStatics().arrayBytesRead;
    auto refuse = [&](const char* why) {
        DebugPrintf("Text pack: %s; the text pack is empty\n", why);
        dropLoadingState();
        return packStatics().arrayBytesRead - before;
    };
    int32_t count = 0;
    if (!zrpack::readIntLE(in, count)) {
        packStreamThrew();
        return refuse("the entry ends inside its count");
    }
    // Checked in 64 bits before allocating, so a damaged count cannot overflow the product or ask
    // for a huge array.
    if (count < 0 || (int64_t{count} + 1) * 4 > size) return refuse("the count does not fit in the entry");
    IntArray* offsets = newIntArray(count + 1);
    if (!offsets) return refuse("no memory for the offsets");
    t.textOffsets = offsets;
    const int64_t room = int64_t{size} - (int64_t{count} + 1) * 4;
    // Element 0 keeps the 0 of the new array as the start of text 0, which gives getString a start
    // and an end for each text.
    for (int32_t i = 1; i <= count; ++i) {
        int32_t end = 0;
        if (!zrpack::readIntLE(in, end)) {
            packStreamThrew();
            return refuse("the entry ends inside its offsets");
        }
        // Ends that do not fall and stay within room ensure that no text has a negative length and
        // that dataLength fits in the entry.
        if (end < (*offsets)[i - 1] || end > room) return refuse("the end offsets fall or pass the entry");
        (*offsets)[i] = end;
    }
    const int32_t dataLength = (*offsets)[count];
    ByteArray* data = newByteArray(dataLength);
    if (!data) return refuse("no memory for the texts");
    t.textData = data;
    if (zrpack::readFully(in, data, 0, dataLength) != dataLength)
        return refuse("the entry ends inside its texts");
    // Set after all bytes have arrived; until then getString refuses each number.
    t.textCount = count;
    return packStatics().arrayBytesRead - before;
}

String* utf8ToChars(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(b) || !io::checkRange(b, off, len)) return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(b->data());
    std::u16string out;
    const int32_t end = off + len;
    for (int32_t p = off; p < end;) {
        uint32_t c = bytes[p];
        // Tests the range before the byte, so a sequence cut off at the end of the range does not
        // read beyond it.
        auto continuation = [&](int32_t at) { return at < end && (bytes[at] & 0xC0) == 0x80; };
        if (c < 0x80) {
            out.push_back(char16_t(c));
            p += 1;
        } else if ((c & 0xE0) == 0xE0 && continuation(p + 1) && continuation(p + 2)) {
            out.push_back(
                char16_t(((c & 0x0F) << 12) | ((bytes[p + 1] & 0x3Fu) << 6) | (bytes[p + 2] & 0x3Fu)));
            p += 3;
        } else if ((c & 0xC0) == 0xC0 && continuation(p + 1)) {
            // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            out.push_back(char16_t(((c & 0x1F) << 6) | (bytes[p + 1] & 0x3Fu)));
            p += 2;
        } else {
            // A malformed byte discards what was decoded so far; the caller gets the pool string,
            // not a partial text.
            return StringLiteralPool(pool::kEmpty);
        }
    }
    return stringOf(out);
}

} // namespace zrtext

} // namespace kelvra
