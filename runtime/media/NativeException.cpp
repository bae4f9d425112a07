/*
 * Keeps a throwable from being collected for as long as a native C++ exception carries it.
 */
#include "runtime/media/NativeException.h"

#include <utility>

#include "runtime/vm/ClassTable.h"

namespace kelvra {

NativeException::NativeException(java_lang_Throwable* exception) : m_exception(exception) {
    if (m_exception) m_exception->setCollectable(false);
}

// The source is left null, so its destructor does not make the object collectable while the new
// holder still carries it.
NativeException::NativeException(NativeException&& other) noexcept
    : m_exception(std::exchange(other.m_exception, nullptr)) {}

NativeException::~NativeException() {
    if (m_exception) m_exception->setCollectable(true);
}

bool NativeException::is(Cls cls) const {
    return m_exception && m_exception->classId() == classTable().idOf(cls);
}

void throwNativeException(Cls cls) {
    throw NativeException(newThrowable(cls));
}

} // namespace kelvra
