/*
 * Declares the abstract calls of each connection kind and the helpers that reach them from a plain
 * Object. A helper turns the interface's Cls into its numeric id, asks the object for the table of
 * that id and casts the answer, so callers need no cast of their own. Input, content, HTTP, stream
 * and socket connections form single-inheritance chains, which lets one sub-object serve a whole
 * chain, while output is a separate branch from Connection.
 */
#pragma once
// The connection interfaces. A connection object carries them as base sub-objects and answers its
// getInterface with one of two tables: the main table, whose slots run through Connection,
// InputConnection and the kind's own interfaces in that order (so one sub-object serves every
// interface id of the chain), and the output table of OutputConnection.
#include <cstdint>

#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Object.h"

namespace kelvra {

// Used here only as pointers, so declarations are enough; code that calls into these classes or
// converts between them needs their own headers.
class String;
class java_io_InputStream;
class java_io_DataInputStream;
class java_io_OutputStream;
class java_io_DataOutputStream;

// Inherited without virtual by the input and output branches alike, so an object carrying both
// holds two Connection sub-objects and a direct conversion to this type would be ambiguous.
// asConnection avoids that by taking the one getInterface answers with.
class javax_microedition_io_Connection {
  public:
    virtual void close() = 0;

  protected:
    // Connections are objects of the class model: never deleted through an interface.
    ~javax_microedition_io_Connection() = default;
};

class javax_microedition_io_InputConnection : public javax_microedition_io_Connection {
  public:
    virtual java_io_InputStream* openInputStream() = 0;
    virtual java_io_DataInputStream* openDataInputStream() = 0;

  protected:
    // Protected and non-virtual like the base's: a delete through this pointer does not compile,
    // and the table gets no destructor slots.
    ~javax_microedition_io_InputConnection() = default;
};

// Stands beside InputConnection, not below it. Its sub-object has a different address, so an
// InputConnection pointer must not be cast to this type; ask the object again with
// asOutputConnection.
class javax_microedition_io_OutputConnection : public javax_microedition_io_Connection {
  public:
    virtual java_io_OutputStream* openOutputStream() = 0;
    virtual java_io_DataOutputStream* openDataOutputStream() = 0;

  protected:
    ~javax_microedition_io_OutputConnection() = default;
};

// Extends the input side only, so a caller holding this type or HttpConnection finds no output
// calls on it and has to ask the object for OutputConnection.
class javax_microedition_io_ContentConnection : public javax_microedition_io_InputConnection {
  public:
    virtual String* getType() = 0;
    virtual String* getEncoding() = 0;
    virtual int64_t getLength() = 0;

  protected:
    ~javax_microedition_io_ContentConnection() = default;
};

class javax_microedition_io_HttpConnection : public javax_microedition_io_ContentConnection {
  public:
    virtual String* getURL() = 0;
    virtual String* getProtocol() = 0;
    virtual String* getHost() = 0;
    virtual String* getFile() = 0;
    virtual String* getRef() = 0;
    virtual String* getQuery() = 0;
    virtual int32_t getPort() = 0;
    virtual String* getRequestMethod() = 0;
    virtual void setRequestMethod(String* method) = 0;
    virtual String* getRequestProperty(String* key) = 0;
    virtual void setRequestProperty(String* key, String* value) = 0;
    virtual int32_t getResponseCode() = 0;
    virtual String* getResponseMessage() = 0;
    virtual int64_t getExpiration() = 0;
    virtual int64_t getDate() = 0;
    virtual int64_t getLastModified() = 0;
    virtual String* getHeaderField(String* name) = 0;
    // def is the caller's fallback, returned when the field is missing or cannot be parsed, so a
    // result equal to def does not prove that the field was there.
    virtual int32_t getHeaderFieldInt(String* name, int32_t def) = 0;
    virtual int64_t getHeaderFieldDate(String* name, int64_t def) = 0;
    virtual String* getHeaderField(int32_t n) = 0;
    virtual String* getHeaderFieldKey(int32_t n) = 0;

  protected:
    ~javax_microedition_io_HttpConnection() = default;
};

// Input and output together; its output side is reached through OutputConnection's table.
class javax_microedition_io_StreamConnection : public javax_microedition_io_InputConnection {
  protected:
    ~javax_microedition_io_StreamConnection() = default;
};

// Converts implicitly to StreamConnection, InputConnection and Connection, since all four lie on
// one chain.
class javax_microedition_io_SocketConnection : public javax_microedition_io_StreamConnection {
  public:
    virtual void setSocketOption(int8_t option, int32_t value) = 0;
    virtual int32_t getSocketOption(int8_t option) = 0;
    virtual String* getLocalAddress() = 0;
    virtual int32_t getLocalPort() = 0;
    virtual String* getAddress() = 0;
    virtual int32_t getPort() = 0;

  protected:
    ~javax_microedition_io_SocketConnection() = default;
};

// The object's table for an interface, or null when the object is null or does not answer it.
template <class Interface> Interface* asConnectionInterface(Object* object, Cls interfaceClass) {
    // Lets the result of Connector::open go straight in, even when the name gave no connection.
    if (!object) return nullptr;
    const int32_t id = classTable().idOf(interfaceClass);
    // A negative id stands for no usable interface, so the object is not asked.
    if (id < 0) return nullptr;
    // The cast checks nothing: Interface and interfaceClass must name the same type, and
    // getInterface must already have returned the address of that sub-object.
    return static_cast<Interface*>(object->getInterface(id));
}

// This wrapper and those after it fix the pairing of template argument and Cls, which the compiler
// cannot check.
inline javax_microedition_io_Connection* asConnection(Object* object) {
    return asConnectionInterface<javax_microedition_io_Connection>(object,
                                                                   Cls::javax_microedition_io_Connection);
}
inline javax_microedition_io_InputConnection* asInputConnection(Object* object) {
    return asConnectionInterface<javax_microedition_io_InputConnection>(
        object, Cls::javax_microedition_io_InputConnection);
}
inline javax_microedition_io_OutputConnection* asOutputConnection(Object* object) {
    return asConnectionInterface<javax_microedition_io_OutputConnection>(
        object, Cls::javax_microedition_io_OutputConnection);
}
inline javax_microedition_io_ContentConnection* asContentConnection(Object* object) {
    return asConnectionInterface<javax_microedition_io_ContentConnection>(
        object, Cls::javax_microedition_io_ContentConnection);
}
inline javax_microedition_io_HttpConnection* asHttpConnection(Object* object) {
    return asConnectionInterface<javax_microedition_io_HttpConnection>(
        object, Cls::javax_microedition_io_HttpConnection);
}
inline javax_microedition_io_StreamConnection* asStreamConnection(Object* object) {
    return asConnectionInterface<javax_microedition_io_StreamConnection>(
        object, Cls::javax_microedition_io_StreamConnection);
}
inline javax_microedition_io_SocketConnection* asSocketConnection(Object* object) {
    return asConnectionInterface<javax_microedition_io_SocketConnection>(
        object, Cls::javax_microedition_io_SocketConnection);
}

} // namespace kelvra
