#pragma once
// The Font class's statics: the default font and the cache of fonts by face, style and size. Both are
// made on first use, live for the rest of the run and are roots of the collector. Every Font has the
// same metrics (runtime/lcdui/Font.h); the cache only keeps "the same arguments, the same object".
//
// Nothing here takes a lock: all callers run on the painting thread.
#include <cstdint>

namespace kelvra {

class javax_microedition_lcdui_Font;
class java_util_Hashtable;

struct FontStatics {
    javax_microedition_lcdui_Font* defaultFont = nullptr;
    java_util_Hashtable* fontCache = nullptr; // Integer(face | style | size) -> Font
};

// The statics of the running program.
FontStatics& fontStatics();
// Forgets both statics (the start of a run, and tests that make fresh pools).
void clearFontStatics();

struct FontCache {
    // Font.getDefaultFont: face, style and size 0, made on first use; null only when no memory.
    static javax_microedition_lcdui_Font* getDefaultFont();
    // The same; the text natives' name for it.
    static javax_microedition_lcdui_Font* getDefaultFontAlias();
    // Font.getFont(int): FONT_STATIC_TEXT and FONT_INPUT_TEXT give the default font; any other
    // specifier throws IllegalArgumentException and gives null.
    static javax_microedition_lcdui_Font* getFont(int32_t specifier);
    // Font.getFont(int,int,int): the cached Font for face | style | size, made on the first request.
    // The arguments are not checked: the face, style and size bits do not overlap.
    static javax_microedition_lcdui_Font* getFont(int32_t face, int32_t style, int32_t size);
};

} // namespace kelvra
