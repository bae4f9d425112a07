#include "runtime/vm/Object.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

Object::Object(Cls cls) {
    int32_t id = classTable().idOf(cls);
    m_header = header::fresh(static_cast<uint32_t>(id));
    // Thread objects of the threaded program live as long as the program does.
    if (cls == Cls::java_lang_Thread && !currentVariant().threadObjectsCollectable) setCollectable(false);
}

// Atomic because the monitor bit of the same word may be set by another thread meanwhile.
void Object::setCollectable(bool collectable) {
    std::atomic_ref<uint32_t> word(m_header);
    if (collectable)
        word.fetch_or(1u << header::kCollectableShift, std::memory_order_relaxed);
    else
        word.fetch_and(~header::kCollectableMask, std::memory_order_relaxed);
}

bool Object::hasMonitor() const {
    return (std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_header)).load(std::memory_order_acquire) &
            header::kHasMonitor) != 0;
}

void Object::markHasMonitor() {
    std::atomic_ref<uint32_t>(m_header).fetch_or(header::kHasMonitor, std::memory_order_release);
}

void Object::setMarkNibble(uint32_t mark) {
    m_header = (m_header & ~header::kMarkMask) | ((mark << header::kMarkShift) & header::kMarkMask);
}

void Object::setClassId(uint32_t classId) {
    m_header = (m_header & ~header::kClassIdMask) | (classId & header::kClassIdMask);
}

void Object::destroy() {
    releaseMonitorSlot(this);
}

int32_t Object::equals(Object* other) {
    return other == this ? 1 : 0;
}

Object* Object::clone() {
    DebugPrintf("clone\n");
    printStackTrace();
    return nullptr;
}

String* Object::toString() {
    char text[64];
    snprintf(text, sizeof text, "Object_id=%d @0x%" PRIxPTR, static_cast<int>(classId()), addressOf(this));
    return newStringFromBytes(text);
}

// The device answered the 32-bit address. Here both halves of the 64-bit address are folded
// together with exclusive or, so objects that differ only above bit 31 still hash apart.
int32_t Object::hashCode() {
    uint64_t a = addressOf(this);
    return static_cast<int32_t>(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(a >> 32));
}

void* Object::getInterface(int32_t) {
    return nullptr;
}

} // namespace kelvra
