#include "classlib/vm/LibraryServices.h"

#include "classlib/vm/StaticInitialiser.h"

namespace kelvra {

ProgramServices libraryServices() {
    ProgramServices services;
    services.initialiseStatics = [](std::string& why) {
        StaticInitResult result = StaticInitialiser();
        if (!result) why = result.message;
        return result.ok;
    };
    return services;
}

} // namespace kelvra
