#include "runtime/platform/Program.h"

#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

// For now the program brings up what the runtime has (the class table and the memory pools) and
// takes it down again; the window, the VM context and the game follow.
int runProgram(const Variant& variant) {
    selectVariant(variant);
    installOutOfMemoryHandler();
    createMemoryManagers();
    DebugPrintf("%s: %d classes, object pool %zu bytes, data pool %zu bytes\n", variant.program,
                classTable().count(), kObjectPoolSize, kDataPoolSize);
    destroyMemoryManagers();
    classTable().freeReferenceFieldTables();
    return 0;
}

} // namespace kelvra
