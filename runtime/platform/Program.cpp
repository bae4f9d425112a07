#include "runtime/platform/Program.h"

#include "runtime/lang/Thread.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/ObjectManager.h"

namespace kelvra {

// For now the program brings up what the runtime has (class table, pools, collector, the GUI thread,
// the static block) and takes it down again; the window, the Application and the game follow.
int runProgram(const Variant& variant, const ProgramServices& services) {
    selectVariant(variant);
    installOutOfMemoryHandler();
    createMemoryManagers();
    int exitCode = 0;
    {
        ObjectManager objects;
        registerGuiThread();
        DebugPrintf("%s: %d classes, object pool %zu bytes, data pool %zu bytes\n", variant.program,
                    classTable().count(), kObjectPoolSize, kDataPoolSize);
        std::string why;
        if (services.initialiseStatics && !services.initialiseStatics(why)) {
            DebugPrintf("%s: start-up stopped: %s\n", variant.program, why.c_str());
            exitCode = 1;
        }
        objects.gc(2); // the last collection frees every object
        unregisterGuiThread();
    }
    destroyMemoryManagers();
    classTable().freeReferenceFieldTables();
    return exitCode;
}

} // namespace kelvra
