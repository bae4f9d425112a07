#pragma once
// javax.microedition.io.File: the path object the file natives take. Its constructor keeps the path
// lower-cased (ASCII letters only), so every path that reaches the file system is lower-case; the host
// then maps the device path onto the disk (host/Files.h).
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class String;
class FileInputStreamImpl;

class javax_microedition_io_File : public Object {
  public:
    // The header constructor: no path.
    javax_microedition_io_File();
    // A new File over the lower-cased path; null when the object pool is full. A null path is reported
    // and leaves the File without a path, which no native opens.
    static javax_microedition_io_File* create(String* path);

    String* path = nullptr;

    // By-name functions, each over a new File of the path.
    // openFileInputStream of the File: a stream or null.
    static FileInputStreamImpl* openInputStreamByName(String* path);
    // fileExists of the File: 1 or 0.
    static int32_t fileExistsByName(String* path);
    // fileCreate of the File: creates the file or truncates it to 0 bytes; 1 on success.
    static int32_t fileCreateByName(String* path);
};

} // namespace kelvra
