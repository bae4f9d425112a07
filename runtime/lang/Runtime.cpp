/*
 * Creates the runtime object and keeps it reachable for the collector, and answers the memory
 * queries from the host's physical memory figures.
 */
#include "runtime/lang/Runtime.h"

#include <mutex>

#include "host/MemoryStatus.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ObjectManager.h"

namespace kelvra {

java_lang_Runtime* java_lang_Runtime::currentRuntime = nullptr;

java_lang_Runtime::java_lang_Runtime() : Object(Cls::java_lang_Runtime) {}

void java_lang_Runtime::staticInit() {
    static std::once_flag rootAdded;
    // One provider is enough however often this runs: it reads currentRuntime at each visit and so
    // reports whatever object the field holds then.
    std::call_once(rootAdded, [] {
        ObjectManager::addRootProvider([](RootVisitor& roots) { roots.visit(currentRuntime); });
    });
    currentRuntime = newObject<java_lang_Runtime>();
}

java_lang_Runtime* java_lang_Runtime::getRuntime() {
    return currentRuntime;
}

void java_lang_Runtime::exit(int32_t) {}

void java_lang_Runtime::gc() {}

int64_t java_lang_Runtime::freeMemory() {
    return host::memoryStatus().availablePhysical;
}

int64_t java_lang_Runtime::totalMemory() {
    return host::memoryStatus().totalPhysical;
}

} // namespace kelvra
