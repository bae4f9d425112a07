// SDL seen outside host/, from a header.
#include <SDL2/SDL.h>
