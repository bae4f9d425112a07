/*
 * Wraps a path in a small object whose text is lower-cased at creation, and offers by-name
 * shortcuts that pass a fresh object straight to the matching file native.
 */
#include "classlib/io/File.h"

#include "classlib/io/FileNatives.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

javax_microedition_io_File::javax_microedition_io_File() : Object(Cls::javax_microedition_io_File) {
    void* const fields[] = {&path};
    registerReferenceFields(this, fields, 1);
}

javax_microedition_io_File* javax_microedition_io_File::create(String* path) {
    javax_microedition_io_File* file = newObject<javax_microedition_io_File>();
    if (!file) return nullptr;
    if (!path) {
        reportNullPointer();
        return file;
    }
    // The path is assigned after the File exists, so the null case above returns an object whose
    // path field is still null.
    file->path = path->toLowerCase();
    return file;
}

FileInputStreamImpl* javax_microedition_io_File::openInputStreamByName(String* path) {
    // When create gives null, the native itself reports the null pointer and returns null, so no
    // check is needed here.
    return openFileInputStream(create(path));
}

int32_t javax_microedition_io_File::fileExistsByName(String* path) {
    return fileExists(create(path));
}

int32_t javax_microedition_io_File::fileCreateByName(String* path) {
    return fileCreate(create(path));
}

} // namespace kelvra
