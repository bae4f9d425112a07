#pragma once
// The two Image creators that read a whole resource. Decoding belongs to the runtime's Image; reading
// the resource belongs to the library, which installs itself as the Image's resource reader.
namespace kelvra {

class String;
class java_io_InputStream;
class javax_microedition_lcdui_Image;

// Image.createImage(InputStream): the stream's bytes (read 512 at a time while available() is at least
// 1, stopping at a read of no bytes) decoded as a PNG; null when they are not one. The stream is not
// closed.
javax_microedition_lcdui_Image* Image_createImage(java_io_InputStream* stream);

// Makes Image.createImage(String) read its resource through getResourceAsStream.
void installImageResourceReader();

} // namespace kelvra
