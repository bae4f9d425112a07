// A header that no source includes, naming a higher layer.
#include "game/flow/Canvas.h"
