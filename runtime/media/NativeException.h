#pragma once
// The one exception of the class model that unwinds the native stack instead of going through the
// pending-exception word: the wave players' getMediaTime, getDuration and getContentType raise
// java_lang_IllegalStateException this way in the states where they have no answer. Callers that can
// meet such a player in those states catch NativeException by reference.
//
// While it is in flight the exception object is held only by the C++ exception, where the collector
// cannot see it, so it is kept from being collected until the NativeException is destroyed (at the end
// of the handler that caught it). Its message is the pooled default text, so it needs nothing else.
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassId.h"

namespace kelvra {

class NativeException {
  public:
    explicit NativeException(java_lang_Throwable* exception);
    NativeException(NativeException&& other) noexcept;
    NativeException(const NativeException&) = delete;
    NativeException& operator=(const NativeException&) = delete;
    NativeException& operator=(NativeException&&) = delete;
    ~NativeException();

    // The exception object; null when the object pool could not supply it.
    java_lang_Throwable* exception() const { return m_exception; }
    // Whether the exception object is exactly of the class.
    bool is(Cls cls) const;

  private:
    java_lang_Throwable* m_exception;
};

// Creates the exception of the class and throws it as a NativeException.
[[noreturn]] void throwNativeException(Cls cls);

} // namespace kelvra
