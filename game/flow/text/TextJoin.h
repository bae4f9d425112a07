#pragma once
// Small helpers for the screens that build their lines from texts, pool constants and numbers.
#include <cstdint>

#include "gamelib/data/TextPack.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

// Text `id` of the current text pack; the empty string when it has none.
inline String* GameText(int32_t id) {
    String* s = zrtext::getString(id);
    return s ? s : StringLiteralPool(pool::kEmpty);
}
// a followed by b; a alone when either is missing.
inline String* TextJoin(String* a, String* b) {
    return a && b ? a->concat(b) : a;
}
inline String* PoolText(int32_t n) {
    return StringLiteralPool(n);
}
inline String* NumberText(int32_t v) {
    return String::valueOf(v);
}

} // namespace kelvra
