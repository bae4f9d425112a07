#pragma once
// java.lang.Runtime: one object for the whole run, and the machine's memory figures.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Runtime : public Object {
  public:
    java_lang_Runtime();

    // The static initialiser: creates the singleton (once) and keeps it as a root of the collector.
    static void staticInit();
    // The singleton; null before staticInit.
    static java_lang_Runtime* getRuntime();

    // The two operations after Object's six; neither does anything (System.gc collects).
    virtual void exit(int32_t status);
    virtual void gc();

    // Natives: the available and the total physical memory the system reports, in bytes.
    static int64_t freeMemory();
    static int64_t totalMemory();

    static java_lang_Runtime* currentRuntime;
};

} // namespace kelvra
