/*
 * Creates fonts on first need and shares them afterwards: one default font, and a table for fonts
 * asked for by face, style and size. Both references sit in one static record that the collector
 * visits as a root.
 */
#include "classlib/lcdui/FontCache.h"

#include <mutex>

#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "runtime/lang/Throwable.h"
#include "runtime/lcdui/Font.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"

namespace kelvra {

using Font = javax_microedition_lcdui_Font;

namespace {

// The cache's first table: 4 buckets, so a threshold of 3.
constexpr int32_t kCacheBuckets = 4;

} // namespace

FontStatics& fontStatics() {
    static FontStatics statics;
    static std::once_flag rooted;
    // Registration happens once, and the provider reads the record at each visit, so it sees later
    // fonts and tables without registering again.
    std::call_once(rooted, [] {
        ObjectManager::addRootProvider([](RootVisitor& roots) {
            roots.visit(statics.defaultFont);
            roots.visit(statics.fontCache);
        });
    });
    return statics;
}

// Overwrites the record in place, so the root registration stays valid and the next request builds
// new fonts.
void clearFontStatics() {
    fontStatics() = FontStatics{};
}

Font* FontCache::getDefaultFont() {
    FontStatics& statics = fontStatics();
    // If creation gives null, the field stays null and the next call tries again.
    if (!statics.defaultFont) statics.defaultFont = Font::create(0, 0, 0);
    return statics.defaultFont;
}

Font* FontCache::getDefaultFontAlias() {
    return getDefaultFont();
}

Font* FontCache::getFont(int32_t specifier) {
    if (specifier != Font::FONT_STATIC_TEXT && specifier != Font::FONT_INPUT_TEXT) {
        throwNew(Cls::java_lang_IllegalArgumentException);
        return nullptr;
    }
    return getDefaultFont();
}

Font* FontCache::getFont(int32_t face, int32_t style, int32_t size) {
    FontStatics& statics = fontStatics();
    if (!statics.fontCache) {
        statics.fontCache = java_util_Hashtable::create(kCacheBuckets);
        if (exceptionPending(0) || !statics.fontCache) return nullptr;
    }
    // The three values share one key, so they must use separate bits: face 64, style 1 and size 8
    // give 73. Integer compares by value, so this new key finds an entry stored under an earlier
    // one.
    java_lang_Integer* key = java_lang_Integer::create(face | style | size);
    if (!key) return nullptr;
    Object* cached = statics.fontCache->get(key);
    if (exceptionPending(0)) return nullptr;
    if (cached) return static_cast<Font*>(cached);
    // The default font is not looked up here, so asking for 0, 0, 0 creates a separate font from
    // getDefaultFont's.
    Font* font = Font::create(face, style, size);
    if (!font) return nullptr;
    statics.fontCache->put(key, font);
    if (exceptionPending(0)) return nullptr;
    return font;
}

} // namespace kelvra
