// The host's file calls, reached around the include roots.
#include "../../../../host/Files.h"
