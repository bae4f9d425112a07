#pragma once
// The class-library side of java.lang.System (its natives live in runtime/lang/System.h): the static
// initialiser that builds System.out, System.err and the system property table, and getProperty.
#include "runtime/vm/Object.h"

namespace kelvra {

class String;

// The static initialiser: one PrintStream over one console stream in both out and err, and the property
// table (11 buckets) with its one entry, pool texts kSystemPropertyKey and kSystemPropertyValue. It also
// points Throwable.printStackTrace at System.err.
void System_staticInit();

// "1.0" for "microedition.media.version"; otherwise the system property table's value, or a new
// "PROPERTY VALUE EMPTY" for a key it does not hold (also before the static initialiser ran, and for a
// null key, which is reported).
String* System_getProperty(String* key);

} // namespace kelvra
