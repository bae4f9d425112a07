#include "gamelib/core/GameKeys.h"

#include <atomic>

#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// Key states are bytes of a Java byte[]; both threads reach them only through this (resume on the GUI
// thread clears the snapshot too).
std::atomic_ref<int8_t> liveState(ByteArray* keys, int32_t k) {
    return std::atomic_ref<int8_t>((*keys)[k]);
}
int8_t snapshot(ByteArray* keys, int32_t k) {
    return std::atomic_ref<int8_t>((*keys)[k]).load(std::memory_order_relaxed);
}
void setSnapshot(ByteArray* keys, int32_t k, int8_t value) {
    std::atomic_ref<int8_t>((*keys)[k]).store(value, std::memory_order_relaxed);
}

void put(java_util_Hashtable* map, int32_t keyCode, int32_t gameKey) {
    if (!map) {
        reportNullPointer();
        return;
    }
    java_lang_Integer* key = java_lang_Integer::create(keyCode);
    java_lang_Integer* value = java_lang_Integer::create(gameKey);
    if (key && value) map->put(key, value);
}

Object* lookup(java_util_Hashtable* map, java_lang_Integer* key) {
    return map ? map->get(key) : nullptr;
}

// A game key from the maps that is not one of the 20 is ignored rather than indexing past the arrays.
bool validKey(int32_t k) {
    return k >= 0 && k < kGameKeyCount;
}

int32_t frameState(int32_t k) {
    ByteArray* keys = zrlib().frameKeys;
    if (!keys) {
        reportNullPointer();
        return 0;
    }
    return validKey(k) ? snapshot(keys, k) : 0;
}

} // namespace

void KeyMapTablesCreate() {
    ZRLibStatics& s = zrlib();
    s.keyMapB = java_util_Hashtable::create(11);
    s.keyMapA = java_util_Hashtable::create(11);
}

void KeyMapInit() {
    KeyMapTablesCreate();
    ZRLibStatics& s = zrlib();
    static constexpr int32_t kMapA[][2] = {{'0', 6},  {'1', 7},  {'2', 1},  {'3', 9}, {'4', 3},
                                           {'5', 5},  {'6', 4},  {'7', 13}, {'8', 2}, {'9', 15},
                                           {'#', 17}, {'*', 16}, {-6, 18},  {-7, 19}};
    static constexpr int32_t kMapB[][2] = {{-5, 5}, {-1, 1}, {-2, 2}, {-3, 3}, {-4, 4}};
    for (const auto& entry : kMapA)
        put(s.keyMapA, entry[0], entry[1]);
    for (const auto& entry : kMapB)
        put(s.keyMapB, entry[0], entry[1]);
}

void KeyMapPut(int32_t whichMap, int32_t keyCode, int32_t gameKey) {
    java_util_Hashtable* map = whichMap ? zrlib().keyMapB : zrlib().keyMapA;
    if (!map) {
        reportNullPointer();
        return;
    }
    java_lang_Integer* key = java_lang_Integer::create(keyCode);
    if (!key) return;
    map->remove(key);
    put(map, keyCode, gameKey);
}

int32_t ZRLib::mapKeyCode(int32_t keyCode) {
    ZRLibStatics& s = zrlib();
    if (!s.keyMapA) return 0;
    // The lookup key lives on the stack: key events come on the GUI thread and need no garbage.
    java_lang_Integer key(keyCode);
    Object* value = lookup(s.keyMapA, &key);
    if (!value) value = lookup(s.keyMapB, &key);
    if (!value) return 0;
    return static_cast<int8_t>(static_cast<java_lang_Integer*>(value)->intValue());
}

void KeyPressedHandler(int32_t keyCode) {
    const int32_t k = ZRLib::mapKeyCode(keyCode);
    ByteArray* keys = zrlib().liveKeys;
    if (!keys || !validKey(k)) return;
    auto state = liveState(keys, k);
    int8_t current = state.load();
    // A key already held stays as it is: repeated key-down messages do not count.
    while (current < 1) {
        int8_t next = current < 0 ? 0 : current;
        if (next < kKeyHeldMax) ++next;
        if (state.compare_exchange_weak(current, next)) break;
    }
}

void KeyReleasedHandler(int32_t keyCode) {
    const int32_t k = ZRLib::mapKeyCode(keyCode);
    ByteArray* keys = zrlib().liveKeys;
    if (!keys || !validKey(k)) return;
    auto state = liveState(keys, k);
    int8_t current = state.load();
    while (current >= 1)
        if (state.compare_exchange_weak(current, static_cast<int8_t>(-current))) break;
}

void ZRLib::updateKeys() {
    ZRLibStatics& s = zrlib();
    if (!s.frameKeys || !s.liveKeys) {
        reportNullPointer();
        return;
    }
    for (int32_t k = 0; k < kGameKeyCount; ++k) {
        auto state = liveState(s.liveKeys, k);
        int8_t current = state.load();
        setSnapshot(s.frameKeys, k, current);
        int8_t next = current;
        if (current < 0) {
            // A release is seen by exactly one frame.
            next = 0;
        } else if (current > 0 && current < kKeyHeldMax) {
            next = static_cast<int8_t>(current + 1);
            // Soft keys read pressed in one frame and released in the next, however long they are held.
            if (k >= kFirstSoftKey) next = static_cast<int8_t>(-next);
        }
        // A failed swap means the GUI thread changed the key meanwhile: its value waits for the next frame.
        if (next != current) state.compare_exchange_strong(current, next);
    }
}

void ZRLib::resetKeys() {
    ZRLibStatics& s = zrlib();
    if (!s.frameKeys || !s.liveKeys) return;
    for (int32_t k = 0; k < kGameKeyCount; ++k) {
        setSnapshot(s.frameKeys, k, 0);
        liveState(s.liveKeys, k).store(0);
    }
}

int32_t ZRLib::isKeyHeld(int32_t k) {
    return frameState(k) > 0;
}
int32_t ZRLib::isKeyPressed(int32_t k) {
    return frameState(k) == 1;
}
int32_t ZRLib::isKeyReleased(int32_t k) {
    return frameState(k) < 0;
}

int32_t ZRLib::getKeyState(int32_t k) {
    return frameState(k);
}

int32_t ZRLib::getFirstKeyPressed() {
    ByteArray* keys = zrlib().frameKeys;
    if (!keys) return -1;
    for (int32_t k = kGameKeyCount - 1; k >= 0; --k)
        if (snapshot(keys, k) == 1) return k;
    return -1;
}

int32_t ZRLib::getFirstKeyReleased() {
    ByteArray* keys = zrlib().frameKeys;
    if (!keys) return -1;
    for (int32_t k = kGameKeyCount - 1; k >= 0; --k)
        if (snapshot(keys, k) < 0) return k;
    return -1;
}

} // namespace kelvra
