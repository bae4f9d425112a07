/*
 * Fills a table of callbacks through which the program's start, pause, end and clean-up reach the
 * class library. Building the table runs none of them; static state is set up only when
 * initialiseStatics is called.
 */
#include "classlib/vm/LibraryServices.h"

#include "classlib/midlet/MIDlet.h"
#include "classlib/rms/RecordStore.h"
#include "classlib/util/Timer.h"
#include "classlib/vm/StaticClass.h"
#include "classlib/vm/StaticInitialiser.h"
#include "runtime/platform/Variant.h"

namespace kelvra {

ProgramServices libraryServices() {
    ProgramServices services;
    services.initialiseStatics = [](std::string& why) {
        // The library's classes that the object factory builds once they are registered.
        registerRecordStoreCreators();
        // The screen constants derive from the running program's picture and tile.
        staticInitHooks().pictureWidth = currentVariant().pictureWidth;
        staticInitHooks().pictureHeight = currentVariant().pictureHeight;
        staticInitHooks().tileSize = currentVariant().tileSize;
        // Comes after the creators and the sizes above, which must be in place when the static
        // fields are computed.
        StaticInitResult result = StaticInitialiser();
        if (!result) why = result.message;
        return result.ok;
    };
    services.releaseStatics = [] { clearStaticClass(); };
    services.startApp = [](Object* midlet) {
        // The cast is unchecked, so the object passed must be a MIDlet; the same holds for
        // pauseApp and destroyApp.
        static_cast<javax_microedition_midlet_MIDlet*>(midlet)->startApp();
    };
    services.pauseApp = [](Object* midlet) {
        static_cast<javax_microedition_midlet_MIDlet*>(midlet)->pauseApp();
    };
    services.destroyApp = [](Object* midlet, int32_t unconditional) {
        static_cast<javax_microedition_midlet_MIDlet*>(midlet)->destroyApp(unconditional);
    };
    services.stopThreads = [] { java_util_TimerThread::stopAll(); };
    return services;
}

} // namespace kelvra
