// The host's file calls, reached past the runtime.
#include "host/Files.h"
