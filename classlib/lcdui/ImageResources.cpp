/*
 * Turns resource names and streams into byte arrays with readAllBytes, for the Image code to
 * decode.
 */
#include "classlib/lcdui/ImageResources.h"

#include "classlib/io/FileNatives.h"
#include "classlib/io/InputStream.h"
#include "runtime/lcdui/Image.h"

namespace kelvra {

namespace {

ByteArray* readImageResource(String* name) {
    return readAllBytes(getResourceAsStream(name));
}

} // namespace

javax_microedition_lcdui_Image* Image_createImage(java_io_InputStream* stream) {
    ByteArray* bytes = readAllBytes(stream);
    // The length below is read through bytes, so a failed read has to leave here.
    if (!bytes) return nullptr;
    return javax_microedition_lcdui_Image::createImage(bytes, 0, bytes->length());
}

void installImageResourceReader() {
    setImageResourceReader(readImageResource);
}

} // namespace kelvra
