#include "classlib/lang/SystemStatics.h"

#include "classlib/io/ConsoleOutputStream.h"
#include "classlib/io/PrintStream.h"
#include "classlib/midlet/MIDlet.h"
#include "classlib/util/Hashtable.h"
#include "classlib/vm/StaticClass.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Throwable.printStackTrace: the stored trace and a line feed through System.err; an IOException of the
// stream is dropped, anything else stays pending.
void printThroughSystemErr(java_lang_Throwable* throwable) {
    java_io_PrintStream* err = getStaticClass().system.err;
    if (!err) return;
    err->print(throwable->backtrace);
    if (exceptionPending(0)) return;
    err->write(10);
    java_lang_Throwable* pending = pendingException();
    if (pending && instanceOf(pending, Cls::java_io_IOException)) clearPendingException();
}

} // namespace

void System_staticInit() {
    SystemStatics& system = getStaticClass().system;
    java_io_ConsoleOutputStream* console = java_io_ConsoleOutputStream::create();
    system.out = console ? java_io_PrintStream::create(console) : nullptr;
    system.err = system.out;
    system.props = java_util_Hashtable::create();
    // A pool too short for the two texts has already said so; the table then stays empty.
    String* key = StringLiteralPool(pool::kSystemPropertyKey);
    String* value = StringLiteralPool(pool::kSystemPropertyValue);
    if (system.props && key && value) system.props->put(key, value);
    setThrowablePrinter(printThroughSystemErr);
}

String* System_getProperty(String* key) {
    if (!key) {
        reportNullPointer();
        return String::initFromCString(kPropertyValueEmpty);
    }
    if (key->equalsC("microedition.media.version")) return String::initFromCString("1.0");
    if (java_util_Hashtable* props = getStaticClass().system.props) {
        Object* value = props->get(key);
        if (exceptionPending(0)) return nullptr;
        if (value) return static_cast<String*>(value);
    }
    return String::initFromCString(kPropertyValueEmpty);
}

} // namespace kelvra
