#pragma once
// The file natives: the runtime's only contact with the file system. Paths are device paths under the
// program-files folder ("\Program Files\Quellmar\Kelvra\..."), given as a File (whose path is
// lower-cased) and narrowed to 8 bits (each UTF-16 unit becomes its low byte); the host maps them onto
// the disk (host/Files.h).
//
// None of these throws or prints a diagnostic: failure shows as null, 0 or a short count.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class Object;
class String;
class FileInputStreamImpl;
class FileOutputStreamImpl;
class java_io_InputStream;
class java_util_Vector;
class javax_microedition_io_File;

// The data folder below the program-files folder, and the archive's name in it.
inline constexpr const char* kDataFolderBelowProgramFiles = "\\Quellmar\\Kelvra";
inline constexpr const char* kArchiveFileName = "data.bar";

// Opens the path for reading ("rb"); null when it cannot be opened.
FileInputStreamImpl* openFileInputStream(javax_microedition_io_File* file);
// Opens the path for writing ("wb+": created, or truncated to empty); null when it cannot be opened.
FileOutputStreamImpl* openFileOutputStream(javax_microedition_io_File* file);
// 1 when the path opens for reading, else 0.
int32_t fileExists(javax_microedition_io_File* file);
// Creates the file or truncates it to 0 bytes ("w"); 1 on success, else 0.
int32_t fileCreate(javax_microedition_io_File* file);
// The size in bytes; 0 for a file that cannot be opened.
int32_t fileSize(javax_microedition_io_File* file);
// The stream's remaining bytes as a new array: reads 512 bytes at a time while available() is above 0
// and stops early at a read of less than 1 byte. Null for a null stream, and when the stream left an
// exception pending (which stays pending). The stream is not closed.
ByteArray* readAllBytes(java_io_InputStream* stream);
// readAllBytes of the whole file; null when it cannot be opened.
ByteArray* readFileBytes(javax_microedition_io_File* file);
// Storage is treated as unlimited: 0x7FFFFFFF whatever the store.
int32_t storageSizeAvailable(Object* recordStore);
// The file listing: a new empty Vector. Listing a folder is not supported, so every listing is empty.
java_util_Vector* newVector();

// "\Program Files\Quellmar\Kelvra\data.bar", the game data archive.
String* dataBarPath();
// "\Program Files\Quellmar\Kelvra", the folder of the record stores.
String* dataFolderPath();
// "\Program Files", the root of record-store paths that name a vendor and a suite.
String* dataFolderString();

// The one entry through which the program opens a named resource. A name ending ".bar" (exactly that
// case) is first tried as a plain file in the data folder (one leading separator dropped; a name with
// an empty or ".." part, or a 0 unit, is not tried); every other name, and a ".bar" file that cannot be
// opened, is looked up in the archive. Null when neither has it.
java_io_InputStream* getResourceAsStream(String* name);

} // namespace kelvra
