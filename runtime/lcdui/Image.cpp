/*
 * Builds images from a size, a region of another image, PNG bytes, a named resource or ARGB ints,
 * and reads pixels back as ARGB. The factories all end in create, which allocates the object and
 * has initPixels size its array; initOverBuffer instead sets an image up over pixels the caller
 * supplies. Drawn content is put in afterwards through a Graphics, and PNG content by the decoder
 * writing to surface(). m_pixelType says how the stored values are to be read, so detectColourKey,
 * which changes it, has to run after the last pixel is written. A factory that fails returns null.
 */
#include "runtime/lcdui/Image.h"

#include <algorithm>
#include <cstdint>

#include "runtime/lcdui/Checks.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/PngDecoder.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

using Image = javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;
using lcdui::reportCheck;

namespace {

// Null until setImageResourceReader is called; until then createImage(String*) returns null for
// every name.
ImageResourceReader g_resourceReader = nullptr;

// Compares the exact class id, and a null array gives false, so callers can cast on true without a
// null check of their own.
bool isArrayOf(const Array* array, Cls cls) {
    return array && array->classId() == classTable().idOf(cls);
}

bool fitsInt32(int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

} // namespace

void setImageResourceReader(ImageResourceReader reader) {
    g_resourceReader = reader;
}

// The address of the slot is registered, not its value, so m_pixels can be filled in later. The
// count passed must match the list of fields.
Image::javax_microedition_lcdui_Image() : Object(Cls::javax_microedition_lcdui_Image) {
    void* const fields[] = {&m_pixels};
    registerReferenceFields(this, fields, 1);
}

int32_t Image::getWidth() {
    return m_width;
}

int32_t Image::getHeight() {
    return m_height;
}

// An immutable image only causes the message; a Graphics over it is still returned. The result is
// null when the Graphics pool is full.
Graphics* Image::getGraphics() {
    if (!m_mutable) {
        // Only the program that checks its own arguments traces this one.
        DebugPrintf("!mutable\n");
        if (currentVariant().runtimeArgumentChecks) printStackTrace();
    }
    return Graphics::create(this);
}

// Allocates the pixel array and sets the fields only once that has worked, so a failure leaves the
// image as it was. The flags are the pixel type, with kMutableFlag added for an image that may be
// drawn on.
bool Image::initPixels(int32_t width, int32_t height, int32_t flags, int32_t extra) {
    const int32_t type = flags & ~kMutableFlag;
    const bool shorts = type < kIndex8;
    const int64_t w = width;
    int64_t stride;
    int64_t count;
    if (shorts) {
        // The stride is in bytes and rows are padded to an even number of shorts: width 5 gives 6
        // shorts, stride 12, and with height 3 a count of 18.
        stride = 2 * ((w + 1) & ~int64_t{1});
        count = stride / 2 * height;
    } else {
        // kIndex8 takes one byte per pixel; the other index types pack two, so width 5 gives a
        // stride of 3. The array also holds extra bytes and one more beyond the rows.
        stride = type == kIndex8 ? w : (w + 1) / 2;
        count = extra + stride * height + 1;
    }
    // Both values were computed in 64 bits and must be checked before the casts to int32_t below.
    if (!fitsInt32(stride) || !fitsInt32(count)) {
        DebugPrintf("initPixels size %d x %d\n", width, height);
        printStackTrace();
        return false;
    }
    Array* pixels = shorts ? static_cast<Array*>(newShortArray(static_cast<int32_t>(count)))
                           : static_cast<Array*>(newByteArray(static_cast<int32_t>(count)));
    // A zero-length array may have no data; a longer one without data counts as a failed
    // allocation.
    if (!pixels || (pixels->m_length > 0 && !pixels->m_data)) return false;
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_stride = static_cast<int32_t>(stride);
    m_pixelType = type;
    if (flags & kMutableFlag) {
        m_mutable = 1;
        // Only reported: the image is still set up with the type it was given.
        if (type != kRgb565) reportCheck("imagetype");
    }
    return true;
}

ByteArray* Image::getIndexArray() const {
    return isArrayOf(m_pixels, Cls::ByteArray) ? static_cast<ByteArray*>(m_pixels) : nullptr;
}

// One key value anywhere makes the whole image keyed. The search covers the entire array,
// including the padding short of odd-width rows. With no data the range is empty and the type
// becomes kRgb565.
void Image::detectColourKey() {
    ShortArray* array = getPixelArray();
    if (!array) return;
    const auto* p = reinterpret_cast<const uint16_t*>(array->data());
    const int32_t n = p ? array->m_length : 0;
    m_pixelType = std::find(p, p + n, pixels::kColourKey) != p + n ? kKeyed565 : kRgb565;
}

pixels::Surface Image::surface() {
    return surfaceSized(getWidth(), getHeight());
}

// Clears the fields first, so after a failure the image has no pixels and size 0 rather than its
// earlier state. The buffer must use the padded row layout of initPixels: 5 x 3 needs 18 shorts,
// not 15.
bool Image::initOverBuffer(int32_t width, int32_t height, uint16_t* buffer) {
    m_pixels = nullptr;
    m_width = m_height = m_stride = 0;
    m_mutable = 0;
    m_pixelType = 0;
    const int64_t stride = 2 * ((int64_t{width} + 1) & ~int64_t{1});
    const int64_t count = stride / 2 * height;
    if (count < 0) {
        reportCheck("length of array should be >= 0");
        return false;
    }
    // A null buffer is accepted only when no pixels are needed.
    if (!fitsInt32(stride) || count > INT32_MAX || (!buffer && count > 0)) {
        DebugPrintf("initOverBuffer %d x %d\n", width, height);
        printStackTrace();
        return false;
    }
    BorrowedShortArray* array = newBorrowedShortArray(reinterpret_cast<int16_t*>(buffer), int32_t(count));
    if (!array) return false;
    m_pixels = array;
    m_width = width;
    m_height = height;
    m_stride = static_cast<int32_t>(stride);
    m_mutable = 1;
    m_pixelType = kRgb565;
    return true;
}

Image* Image::create(int32_t width, int32_t height, int32_t flags, int32_t extra) {
    Image* image = newObject<Image>();
    if (!image || !image->initPixels(width, height, flags, extra)) return nullptr;
    return image;
}

Image* Image::createImage(int32_t width, int32_t height) {
    return create(width, height, kMutableFlag, 0);
}

Image* Image::createImage(Image* source, int32_t x, int32_t y, int32_t width, int32_t height,
                          int32_t transform) {
    // These four transforms exchange the axes: a 10 x 20 region turned by TRANS_ROT90 needs a 20 x
    // 10 image. drawRegion is still given the untransformed size.
    const bool swapped =
        transform >= Graphics::TRANS_MIRROR_ROT270 && transform <= Graphics::TRANS_MIRROR_ROT90;
    Image* image = swapped ? createImage(height, width) : createImage(width, height);
    if (!image) return nullptr;
    Graphics* g = image->getGraphics();
    if (!g) return nullptr;
    g->drawRegion(source, x, y, width, height, transform, 0, 0, Graphics::TOP | Graphics::LEFT);
    return image;
}

Image* Image::createImageFromBytes(ByteArray* data, int32_t offset, int32_t length) {
    return createImage(data, offset, length);
}

Image* Image::createImage(ByteArray* data, int32_t offset, int32_t length) {
    // The sum is taken in 64 bits so that a large offset plus length cannot wrap and pass the
    // test.
    if (!data || offset < 0 || length < 0 || int64_t{offset} + length > data->m_length) {
        reportCheck("createImage data");
        return nullptr;
    }
    PngHeader header;
    if (!readPngHeader(reinterpret_cast<const uint8_t*>(data->data()) + offset, static_cast<size_t>(length),
                       header)) {
        reportCheck("createImage PNG header");
        return nullptr;
    }
    if (!pngSizeSupported(header.width, header.height)) {
        DebugPrintf("createImage PNG size %d x %d\n", header.width, header.height);
        printStackTrace();
        return nullptr;
    }
    // Colour types 4 and 6 carry an alpha channel.
    const int32_t type = (header.colourType & 4) ? kArgb4444 : kRgb565;
    Image* image = create(header.width, header.height, type, 0);
    if (!image) return nullptr;
    // Read after the allocation, which may have moved the array's block.
    const auto* bytes = reinterpret_cast<const uint8_t*>(data->data()) + offset;
    // A decoding error has been reported; the image keeps the header's size and what was decoded.
    decodePngPixels(bytes, static_cast<size_t>(length), type, image->surface());
    // Needs the decoded pixels; an ARGB4444 image carries its transparency in its alpha and is not
    // searched.
    if (type == kRgb565) image->detectColourKey();
    return image;
}

Image* Image::createImage(String* name) {
    if (!g_resourceReader || !name) return nullptr;
    ByteArray* bytes = g_resourceReader(name);
    if (!bytes) return nullptr;
    return createImage(bytes, 0, bytes->m_length);
}

Image* Image::createRGBImage(IntArray* rgb, int32_t width, int32_t height, bool processAlpha) {
    // Collects the result so that a null array and a bad size are both reported in one call.
    bool usable = true;
    if (!rgb) {
        reportCheck("createRGBImage rgbData");
        usable = false;
    }
    if (width <= 0 || height <= 0) {
        reportCheck("createRGBImage width, height");
        usable = false;
    }
    if (!usable) return nullptr;
    // A short array still makes the image; only the ints it holds are drawn, the rest stay as made.
    const int64_t wanted = int64_t{width} * height;
    const int64_t present = std::min<int64_t>(rgb->m_length, wanted);
    if (present < wanted) reportCheck("createRGBImage length");

    // Partial alpha anywhere in the array, magenta aside, needs ARGB4444.
    bool translucent = false;
    // An array whose alphas are all 0 or 255 fits RGB565 with the colour key.
    if (processAlpha) {
        const auto* p = reinterpret_cast<const uint32_t*>(rgb->data());
        for (int32_t i = 0; i < rgb->m_length && !translucent; ++i) {
            const uint32_t alpha = p[i] >> 24;
            translucent = alpha != 0 && alpha != 255 && (p[i] & 0xFFFFFF) != 0xFF00FF;
        }
    }
    Image* image = create(width, height, translucent ? kArgb4444 : kRgb565, 0);
    if (!image) return nullptr;
    // Made directly because getGraphics would print its message for this image, which is created
    // without kMutableFlag.
    Graphics* g = Graphics::create(image);
    if (!g) return nullptr;
    // The whole rows first, then what there is of the next one.
    const auto fullRows = static_cast<int32_t>(present / width);
    // drawRGB skips a row that is not wholly inside the array, so a partial last row needs its own
    // narrower call. For 10 x 4 with 25 ints, fullRows is 2 and rest is 5: the second call starts
    // at int 20 and draws 5 x 1 at row 2.
    const auto rest = static_cast<int32_t>(present % width);
    auto draw = [&](bool alpha) {
        g->drawRGB(rgb, 0, width, 0, 0, width, fullRows, alpha);
        if (rest > 0) g->drawRGB(rgb, fullRows * width, width, 0, fullRows, rest, 1, alpha);
    };
    // Alpha is ignored and the type stays kRgb565, so a pixel equal to the key colour remains an
    // ordinary colour.
    if (!processAlpha) {
        draw(false);
    } else if (!translucent) {
        // Every pixel starts as the key; ints of alpha 0 are skipped and stay transparent.
        g->setColor(0xFF00FF);
        // Has to come before the draw. When the array is short, the pixels it does not reach also
        // keep the key.
        g->fillRect(0, 0, width, height);
        draw(true);
        image->detectColourKey();
    } else {
        draw(true);
    }
    return image;
}

// Writes row j of the region at offset + j * scanlength. The argument checks run one after
// another, so one call can report several problems, and nothing is written unless all of them
// pass.
void Image::getRGB(IntArray* argb, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t width,
                   int32_t height) {
    bool usable = true;
    if (!argb) {
        reportCheck("getRGB argb null");
        usable = false;
    } else if (argb->m_length < int64_t{offset} + int64_t{width} * height) {
        reportCheck("getRGB length");
        usable = false;
    }
    if (x < 0 || y < 0) {
        reportCheck("getRGB x,y outside");
        usable = false;
    }
    if (int64_t{x} + width > getWidth() || int64_t{y} + height > getHeight()) {
        reportCheck("getRGB width,height outside");
        usable = false;
    }
    if (m_pixelType < kRgb565 || m_pixelType >= kIndex8) {
        reportCheck("m_pixelType");
        usable = false;
    }
    if (!usable || width <= 0 || height <= 0) return;
    // The length check above assumes rows of width ints; every row actually written must fit.
    const int64_t first = offset;
    // Example: width 10, height 3, offset 0 and scanlength 20 pass the first check with 30 ints,
    // but the last row starts at 40 and needs 50. With a negative scanlength the last row is the
    // lowest, hence the min and max.
    const int64_t last = first + int64_t{height - 1} * scanlength;
    if (std::min(first, last) < 0 || std::max(first, last) + width > argb->m_length) {
        reportCheck("getRGB length");
        return;
    }
    const pixels::Surface s = surface();
    if (s.empty()) return;
    auto* out = reinterpret_cast<uint32_t*>(argb->data());
    for (int32_t j = 0; j < height; ++j) {
        const uint16_t* src = s.row(y + j) + x;
        uint32_t* dst = out + (first + int64_t{j} * scanlength);
        switch (m_pixelType) {
        case kRgb565:
            for (int32_t i = 0; i < width; ++i)
                dst[i] = pixels::rgb565ToArgb(src[i]);
            break;
        case kKeyed565:
            // Key pixels become 0, which is fully transparent.
            for (int32_t i = 0; i < width; ++i)
                dst[i] = src[i] == pixels::kColourKey ? 0u : pixels::rgb565ToArgb(src[i]);
            break;
        default:
            for (int32_t i = 0; i < width; ++i)
                dst[i] = pixels::argb4444ToArgb(src[i]);
            break;
        }
    }
}

} // namespace kelvra
