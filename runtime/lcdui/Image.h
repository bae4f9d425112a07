#pragma once
// javax.microedition.lcdui.Image: the pixels everything is drawn into and from. The pixel storage is a
// separate array object: a short array for the RGB565 and ARGB4444 types (its element block lives in
// the data pool, owned by the array, or is a borrowed buffer for the screen), a byte array for the
// palette-index types, which are set up but never drawn.
//
// Rows of the 16-bit types are padded to an even number of pixels, so an odd-width image has one unused
// pixel at the end of each row. Nothing here throws: bad arguments print a check message and the call
// goes on, or gives null where no usable image can be made.
#include <cstdint>

#include "runtime/lcdui/Pixels.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;
class javax_microedition_lcdui_Graphics;

class javax_microedition_lcdui_Image : public Object {
  public:
    // Pixel types (m_pixelType).
    static constexpr int32_t kRgb565 = 0;   // opaque
    static constexpr int32_t kKeyed565 = 1; // RGB565 in which pixels::kColourKey is transparent
    static constexpr int32_t kArgb4444 = 2; // alpha, red, green, blue nibbles
    static constexpr int32_t kIndex8 = 3;   // one palette index per byte
    static constexpr int32_t kIndex4 = 4;   // two per byte (this and every higher type)
    // initPixels flag bit that makes the image mutable; the bits below it give the pixel type.
    static constexpr int32_t kMutableFlag = 0x1000000;

    // init(): every field cleared; registers the reference field with the collector.
    javax_microedition_lcdui_Image();

    // The three table slots after Object's: a new Graphics over the image (an immutable image prints
    // "!mutable", followed by the stack trace only in the program that checks its runtime arguments,
    // and still gets one; null when the object pool is full), then the size.
    virtual javax_microedition_lcdui_Graphics* getGraphics();
    virtual int32_t getWidth();
    virtual int32_t getHeight();
    bool isMutable() const { return m_mutable != 0; }

    // ---- Creators. Each gives null when the image, its pixels or a helper object cannot be had. ----
    // init(int,int,int,int): a new image whose pixels initPixels sets up.
    static javax_microedition_lcdui_Image* create(int32_t width, int32_t height, int32_t flags,
                                                  int32_t extra);
    // createImage(int,int): mutable, RGB565, black.
    static javax_microedition_lcdui_Image* createImage(int32_t width, int32_t height);
    // createImage(Image,int,int,int,int,int): a mutable copy of a transformed region; pixels that are
    // transparent in the source stay black.
    static javax_microedition_lcdui_Image* createImage(javax_microedition_lcdui_Image* source, int32_t x,
                                                       int32_t y, int32_t width, int32_t height,
                                                       int32_t transform);
    // createImage(byte[],int,int): an immutable image decoded from the PNG in data[offset, offset+length).
    // A range outside the array, data without a readable header or a header size that cannot be had
    // prints a message and gives null. Once the header is read, a decoding error (truncated or corrupt
    // data) prints its reason and still gives the image of the header's size: the rows libpng decoded,
    // the rest 0.
    static javax_microedition_lcdui_Image* createImage(ByteArray* data, int32_t offset, int32_t length);
    static javax_microedition_lcdui_Image* createImageFromBytes(ByteArray* data, int32_t offset,
                                                                int32_t length);
    // createImage(String): the PNG resource of that name, through the installed resource reader; null
    // when there is no reader or no such resource.
    static javax_microedition_lcdui_Image* createImage(String* name);
    // createRGBImage: an immutable image of width x height ARGB ints: RGB565 when processAlpha is false,
    // keyed RGB565 when every int is opaque or fully transparent (or magenta), ARGB4444 otherwise.
    // A null array or a size below 1 prints its message and gives null. An array shorter than
    // width x height prints "createRGBImage length" and makes the image all the same, drawing only the
    // ints it holds; the pixels past them stay black (transparent when processAlpha).
    static javax_microedition_lcdui_Image* createRGBImage(IntArray* rgb, int32_t width, int32_t height,
                                                          bool processAlpha);

    // ---- Natives over an existing image ----
    // Allocates the pixel storage: flags bits 0-23 give the type, kMutableFlag makes the image mutable
    // (a mutable image of a type other than 0 prints "imagetype" and is made all the same). Types 0-2
    // get a short array of (stride / 2) x height elements, types 3 and up a byte array of
    // extra + stride x height + 1. False when the array cannot be had, its size included.
    bool initPixels(int32_t width, int32_t height, int32_t flags, int32_t extra);
    // The pixel short array (types 0-2), or null. Inline: every whole-image draw asks.
    [[gnu::always_inline]] ShortArray* getPixelArray() const {
        return m_pixels && m_pixels->classId() == classTable().idOf(Cls::ShortArray)
                   ? static_cast<ShortArray*>(m_pixels)
                   : nullptr;
    }
    // The pixel byte array (types 3 and up), or null.
    ByteArray* getIndexArray() const;
    // Type 1 when any element of the short pixel array (padding included) is the colour key, else 0.
    void detectColourKey();
    // Copies the region (x, y, width, height) into argb as 0xAARRGGBB: pixel (i, j) goes to
    // argb[offset + j * scanlength + i]. A failed check prints its message and copies nothing.
    void getRGB(IntArray* argb, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t width,
                int32_t height);
    // Makes the image a mutable RGB565 view over a buffer it does not own (the screen's back buffer).
    // The buffer must hold (stride / 2) x height pixels, rows padded to an even width. False (after a
    // message) for a null buffer or a size whose element count is negative or too large.
    bool initOverBuffer(int32_t width, int32_t height, uint16_t* buffer);

    // The RGB565 / ARGB4444 pixels for drawing, sized by the getWidth and getHeight slots and checked
    // against the pixel array; empty for the byte types or an array that cannot hold the image.
    pixels::Surface surface();
    // The same for a caller that has just read the size slots. Always inline: every module draw asks.
    [[gnu::always_inline]] pixels::Surface surfaceSized(int32_t width, int32_t height) const {
        ShortArray* array = getPixelArray();
        if (!array || !array->data()) return {};
        if (width <= 0 || height <= 0 || m_stride <= 0 || (m_stride & 1)) return {};
        const int32_t pitch = m_stride / 2;
        if (pitch < width || int64_t{height - 1} * pitch + width > array->m_length) return {};
        return {reinterpret_cast<uint16_t*>(array->data()), width, height, pitch};
    }

    Array* m_pixels = nullptr; // ShortArray or ByteArray
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0; // bytes per row
    uint8_t m_mutable = 0;
    int32_t m_pixelType = 0;
};

// Where createImage(String) finds resource bytes: the whole named resource as a new byte array, or null.
// The resource archive installs it; until then images by name are null.
using ImageResourceReader = ByteArray* (*)(String* name);
void setImageResourceReader(ImageResourceReader reader);

} // namespace kelvra
