/*
 * Turns a name into a connection object by its prefix, and offers shortcuts from a name to a
 * stream. The shorter open overloads lead to the three-argument one, which makes the choice. The
 * data stream calls open the name in one direction, ask the object for the matching interface and
 * open the stream on it, checking for a pending exception after each of the two opening steps.
 */
#include "classlib/io/Connector.h"

#include "classlib/io/ConnectionInterfaces.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "classlib/io/HttpConnection.h"
#include "classlib/io/SocketConnection.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {
namespace {

// The length is tested before the character, so "ht" against "http" fails at i = 2 without reading
// past the name.
bool startsWith(String* name, const char* prefix) {
    const char16_t* chars = name->chars();
    const int32_t length = name->length();
    int32_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= length || chars[i] != static_cast<char16_t>(prefix[i])) return false;
    return true;
}

} // namespace

Object* javax_microedition_io_Connector::open(String* name) {
    return open(name, READ_WRITE);
}

Object* javax_microedition_io_Connector::open(String* name, int32_t mode) {
    return open(name, mode, 0);
}

Object* javax_microedition_io_Connector::open(String* name, int32_t mode, int32_t timeouts) {
    // Must come before startsWith, which uses name without a check.
    if (!name) {
        reportNullPointer();
        return nullptr;
    }
    if (startsWith(name, "http")) return HttpConnection::create(name, mode, timeouts);
    if (startsWith(name, "socket")) return SocketConnection::create(name, mode, timeouts);
    return nullptr;
}

java_io_DataInputStream* javax_microedition_io_Connector::openDataInputStream(String* name) {
    Object* connection = open(name, READ);
    // Checked before the object is used, so the stream is not opened while an exception is
    // pending.
    if (exceptionPending(0)) return nullptr;
    javax_microedition_io_InputConnection* input = asInputConnection(connection);
    if (!input) return nullptr;
    java_io_DataInputStream* stream = input->openDataInputStream();
    // A stream handed back together with an exception is dropped.
    if (exceptionPending(0)) return nullptr;
    return stream;
}

java_io_DataOutputStream* javax_microedition_io_Connector::openDataOutputStream(String* name) {
    Object* connection = open(name, WRITE);
    if (exceptionPending(0)) return nullptr;
    javax_microedition_io_OutputConnection* output = asOutputConnection(connection);
    if (!output) return nullptr;
    java_io_DataOutputStream* stream = output->openDataOutputStream();
    if (exceptionPending(0)) return nullptr;
    return stream;
}

java_io_InputStream* javax_microedition_io_Connector::openInputStream(String* name) {
    // The conversion to the base pointer needs the full DataInputStream class, hence its include.
    return openDataInputStream(name);
}

java_io_OutputStream* javax_microedition_io_Connector::openOutputStream(String* name) {
    return openDataOutputStream(name);
}

} // namespace kelvra
