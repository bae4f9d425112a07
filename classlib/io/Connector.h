#pragma once
// javax.microedition.io.Connector: opens connections by name. A name beginning with "http" (https
// included) gives an HTTP connection, one beginning with "socket" a socket connection; the test is
// exact and case-sensitive, and any other name gives null (no exception).
//
// The four stream conveniences keep no reference to the connection and do not close it. They answer
// null when the name gives no connection, when the connection lacks the interface, and when an
// exception is pending after the open or the stream call (which stays pending).
#include <cstdint>

namespace kelvra {

class Object;
class String;
class java_io_InputStream;
class java_io_DataInputStream;
class java_io_OutputStream;
class java_io_DataOutputStream;

class javax_microedition_io_Connector {
  public:
    static constexpr int32_t READ = 1;
    static constexpr int32_t WRITE = 2;
    static constexpr int32_t READ_WRITE = 3;

    // open(name, READ_WRITE).
    static Object* open(String* name);
    // open(name, mode, false).
    static Object* open(String* name, int32_t mode);
    // The connection object, or null. A null name is reported and gives null.
    static Object* open(String* name, int32_t mode, int32_t timeouts);

    // Opened with READ; the InputConnection's data stream.
    static java_io_DataInputStream* openDataInputStream(String* name);
    // Opened with WRITE; the OutputConnection's data stream.
    static java_io_DataOutputStream* openDataOutputStream(String* name);
    // The same streams as the data conveniences.
    static java_io_InputStream* openInputStream(String* name);
    static java_io_OutputStream* openOutputStream(String* name);
};

} // namespace kelvra
