// A classlib source that includes its own layer and the layers below: it compiles.
#include "classlib/util/Vector.h"
#include "runtime/vm/Object.h"

int main() {
    return 0;
}
