// A classlib source that includes the game library above it: the include root has no gamelib/.
#include "runtime/vm/Object.h"

// Only reached once the include of a lower layer has worked.
#include "gamelib/sprite/ASprite.h"

int main() {
    return 0;
}
