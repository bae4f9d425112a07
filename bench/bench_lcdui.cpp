// Throughput of the lcdui pixel paths on a full 480 x 640 screen, each against the plain memory or
// library operation that bounds it, measured in the same run: an opaque fillRect against memset of the
// same bytes, an opaque drawImage against memcpy, drawRGB with alpha (per megapixel) against memcpy of
// its ints, and PNG decoding against libpng decoding the same files to RGBA by itself. The ratios are
// printed after the runs; the tile and transform cases show what sprites and tile layers pay.
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/lcdui/PngDecoder.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"

namespace {

using kelvra::javax_microedition_lcdui_Graphics;
using kelvra::javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

// Runs drawing and decoding operations and their baselines over 480 x 640 = 307200 pixels, then
// compares the times. Both sides of a pair count the same unit, bytes for fillRect and drawImage
// and pixels for the rest, and prepare their input ahead of the timed loop. Drawing shares one
// image through screen(), the sources come from makeImage() and argbScreen(), and pngFile() gives
// both decoders the same bytes. The registered names tie the two halves together: printRatios()
// rebuilds them to look up the times, so a name changed in one place has to change in the other.
constexpr int32_t kScreenWidth = 480;
constexpr int32_t kScreenHeight = 640;
constexpr int64_t kScreenPixels = int64_t{kScreenWidth} * kScreenHeight;
// Two bytes per pixel give 614400 bytes, the amount each side of the fillRect and drawImage pairs
// handles per iteration.
constexpr size_t kScreenBytes = size_t(kScreenPixels) * sizeof(uint16_t);

struct Screen {
    Image* image;
    Graphics* g;
};

// Made once: the benchmark functions run several times and nothing collects between them.
Screen& screen() {
    // Initialised on the first call from a benchmark, not during static initialisation, when the
    // runtime is not set up yet.
    static Screen s = [] {
        Image* image = Image::createImage(kScreenWidth, kScreenHeight);
        return Screen{image, Graphics::create(image)};
    }();
    return s;
}

// An image of the given type with a pattern; every other pixel of a keyed image is the colour key.
Image* makeImage(int32_t width, int32_t height, int32_t type) {
    Image* image = Image::create(width, height, type, 0);
    kelvra::pixels::Surface s = image->surface();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The cast keeps the low 16 bits, so the pattern wraps: x = 31, y = 31 gives 66650,
            // stored as 1114.
            auto value = static_cast<uint16_t>(x * 2113 + y * 37);
            if (type == Image::kKeyed565 && ((x + y) & 1)) value = kelvra::pixels::kColourKey;
            // The low four bits of the column become the alpha, so each 16 columns step from
            // transparent at 0 to opaque at 15 and exercise the blend in between.
            if (type == Image::kArgb4444) value = static_cast<uint16_t>((value & 0x0FFF) | ((x & 15) << 12));
            s.row(y)[x] = value;
        }
    return image;
}

// ---- fillRect against memset ----

void fillRectScreen(benchmark::State& state) {
    Graphics* g = screen().g;
    g->setColor(0x336699);
    for (auto _ : state) {
        g->fillRect(0, 0, kScreenWidth, kScreenHeight);
        // Makes the compiler assume that memory is read here, so it cannot drop the stores of a
        // pass that the next one overwrites.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kScreenBytes));
}

void memsetScreen(benchmark::State& state) {
    // The vector zeroes its elements, which touches the memory before timing starts and keeps
    // first-use page faults out of the memset figure.
    std::vector<uint16_t> pixels(static_cast<size_t>(kScreenPixels));
    for (auto _ : state) {
        std::memset(pixels.data(), 0x5A, kScreenBytes);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kScreenBytes));
}

// ---- drawImage against memcpy ----

void drawImageScreen(benchmark::State& state) {
    Graphics* g = screen().g;
    // Static because the library calls this function several times while it settles the iteration
    // count, and one picture serves them all.
    static Image* picture = makeImage(kScreenWidth, kScreenHeight, Image::kRgb565);
    for (auto _ : state) {
        g->drawImage(picture, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kScreenBytes));
}

void memcpyScreen(benchmark::State& state) {
    std::vector<uint16_t> from(static_cast<size_t>(kScreenPixels), 0x1234),
        to(static_cast<size_t>(kScreenPixels));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kScreenBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kScreenBytes));
}

// ---- drawRGB with alpha, per megapixel, against memcpy of the same ints ----

kelvra::IntArray* argbScreen() {
    static kelvra::IntArray* ints = [] {
        kelvra::IntArray* array = kelvra::newIntArray(int32_t(kScreenPixels));
        // The unsigned view lets an alpha of 0x80 or more be shifted into the top bit without
        // signed overflow.
        auto* p = reinterpret_cast<uint32_t*>(array->data());
        // A mix of the three alpha cases: opaque, transparent and blended.
        for (int64_t i = 0; i < kScreenPixels; ++i) {
            // Cycles by position: i = 0 is opaque, i = 1 transparent, i = 2 has alpha 2.
            // Neighbouring pixels thus differ in kind, and the alpha test in drawRGB gets no long
            // runs.
            const uint32_t alpha = (i % 3 == 0) ? 0xFF : (i % 3 == 1) ? 0x00 : uint32_t(i & 0xFF);
            // The product is cut to 32 bits and shifted down by 8, leaving 24 colour bits that
            // cannot spill into the alpha. For i = 5 the result is 0x05171560.
            p[i] = alpha << 24 | uint32_t(i * 2654435761u) >> 8;
        }
        return array;
    }();
    return ints;
}

void drawRgbAlpha(benchmark::State& state) {
    Graphics* g = screen().g;
    kelvra::IntArray* ints = argbScreen();
    for (auto _ : state) {
        // Offset 0 and a scan length equal to the width read the array as packed rows; the final
        // true makes drawRGB honour the alpha.
        g->drawRGB(ints, 0, kScreenWidth, 0, 0, kScreenWidth, kScreenHeight, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void memcpyArgb(benchmark::State& state) {
    std::vector<uint32_t> from(static_cast<size_t>(kScreenPixels), 0x80123456),
        to(static_cast<size_t>(kScreenPixels));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size_t(kScreenPixels) * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// ---- Tiles and transforms: the per-tile cost the tile layers and sprites pay ----

void drawTiles(benchmark::State& state, int32_t type, int32_t transform) {
    Graphics* g = screen().g;
    Image* tile = makeImage(32, 32, type);
    for (auto _ : state) {
        // Both sides of the screen are multiples of 32, so 15 x 20 = 300 tiles cover it exactly
        // and the item count equals the screen's pixels.
        for (int32_t y = 0; y < kScreenHeight; y += 32)
            for (int32_t x = 0; x < kScreenWidth; x += 32)
                g->drawRegion(tile, 0, 0, 32, 32, transform, x, y, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void tilesOpaque(benchmark::State& state) {
    drawTiles(state, Image::kRgb565, Graphics::TRANS_NONE);
}
void tilesKeyed(benchmark::State& state) {
    drawTiles(state, Image::kKeyed565, Graphics::TRANS_NONE);
}
void tilesKeyedMirror(benchmark::State& state) {
    drawTiles(state, Image::kKeyed565, Graphics::TRANS_MIRROR);
}
void tilesKeyedRot90(benchmark::State& state) {
    drawTiles(state, Image::kKeyed565, Graphics::TRANS_ROT90);
}
void tilesArgb4444(benchmark::State& state) {
    drawTiles(state, Image::kArgb4444, Graphics::TRANS_NONE);
}

// ---- PNG decoding against libpng alone ----

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    // The io pointer is the vector that writePng passed to png_set_write_fn; each block libpng
    // emits is added at its end.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void flushNothing(png_structp) {}

bool writePng(std::vector<uint8_t>* out, int32_t width, int32_t height, int colourType, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. No object with a destructor is created in this
    // function, so the jump skips no clean-up beyond the two structs destroyed below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A picture-like full-screen image: smooth gradients with some detail, so the compressed size is
// realistic.
const std::vector<uint8_t>& pngFile(int colourType) {
    // Keyed by colour type, with an empty vector meaning not made yet. A map does not move its
    // elements on insertion, so references returned earlier stay valid when the second file is
    // added.
    static std::map<int, std::vector<uint8_t>> files;
    std::vector<uint8_t>& out = files[colourType];
    if (!out.empty()) return out;
    const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    // Allocated at full size before row pointers are taken; growing it later could move the
    // samples and leave rows dangling.
    std::vector<uint8_t> samples(size_t(kScreenPixels) * channels);
    std::vector<png_bytep> rows;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        uint8_t* row = samples.data() + size_t(y) * kScreenWidth * channels;
        rows.push_back(row);
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            uint8_t* p = row + x * channels;
            p[0] = uint8_t(x + y);
            p[1] = uint8_t(x * 3 ^ y);
            p[2] = uint8_t((x * y) >> 4);
            // The alpha switches every eight columns between 255 and a ramp of x * 4 that wraps at
            // 256: x = 16 gives 64, x = 64 gives 0.
            if (channels == 4) p[3] = uint8_t(((x >> 3) & 1) ? 255 : x * 4);
        }
    }
    writePng(&out, kScreenWidth, kScreenHeight, colourType, rows.data());
    return out;
}

void decodeKelvra(benchmark::State& state, int colourType, int32_t pixelType) {
    const std::vector<uint8_t>& png = pngFile(colourType);
    std::vector<uint16_t> pixels(static_cast<size_t>(kScreenPixels));
    // The last value repeats the width because the rows in the vector follow one another without a
    // gap.
    const kelvra::pixels::Surface target{pixels.data(), kScreenWidth, kScreenHeight, kScreenWidth};
    for (auto _ : state) {
        bool ok = kelvra::decodePngPixels(png.data(), png.size(), pixelType, target);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// Read cursor over a file held elsewhere. position never passes the size of data, which the
// subtraction in readFromMemory relies on to not wrap around.
struct MemoryReader {
    const std::vector<uint8_t>* data;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in decodeToRgba, so the copy below runs
    // only when enough bytes remain.
    if (count > reader->data->size() - reader->position) png_error(png, "past the end");
    std::memcpy(out, reader->data->data() + reader->position, count);
    reader->position += count;
}

// libpng's own decode of the same file to 8-bit RGBA rows, as a program without a converter of its
// own would do it.
bool decodeToRgba(const std::vector<uint8_t>& file, std::vector<uint8_t>& rgba,
                  std::vector<png_bytep>& rows) {
    MemoryReader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // rgba and rows belong to the caller, so a jump to this point leaves them intact and skips no
    // destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte to RGB files; files that already carry alpha keep their own. Both
    // kinds therefore end up at four bytes per pixel.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_info(png, info);
    // Has to come before the row size is asked for, since it applies the transforms to info. A
    // 480-pixel RGB row then reports 1920 bytes instead of 1440.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    rgba.resize(rowBytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = rgba.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void decodeLibpng(benchmark::State& state, int colourType) {
    const std::vector<uint8_t>& png = pngFile(colourType);
    // Declared outside the loop so that the resizes in decodeToRgba allocate on the first
    // iteration only, matching decodeKelvra, whose target is also allocated once.
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    for (auto _ : state) {
        bool ok = decodeToRgba(png, rgba, rows);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void pngRgbKelvra(benchmark::State& state) {
    decodeKelvra(state, PNG_COLOR_TYPE_RGB, Image::kRgb565);
}
void pngRgbLibpng(benchmark::State& state) {
    decodeLibpng(state, PNG_COLOR_TYPE_RGB);
}
void pngRgbaKelvra(benchmark::State& state) {
    decodeKelvra(state, PNG_COLOR_TYPE_RGB_ALPHA, Image::kArgb4444);
}
void pngRgbaLibpng(benchmark::State& state) {
    decodeLibpng(state, PNG_COLOR_TYPE_RGB_ALPHA);
}

// The part before the slash names the pair and the part after it the side. The tiles entries have
// no baseline and so no ratio.
BENCHMARK(fillRectScreen)->Name("fillRect/kelvra");
BENCHMARK(memsetScreen)->Name("fillRect/memset");
BENCHMARK(drawImageScreen)->Name("drawImage/kelvra");
BENCHMARK(memcpyScreen)->Name("drawImage/memcpy");
BENCHMARK(drawRgbAlpha)->Name("drawRGBAlpha/kelvra");
BENCHMARK(memcpyArgb)->Name("drawRGBAlpha/memcpy");
BENCHMARK(pngRgbKelvra)->Name("pngRgb/kelvra");
BENCHMARK(pngRgbLibpng)->Name("pngRgb/libpng");
BENCHMARK(pngRgbaKelvra)->Name("pngRgba/kelvra");
BENCHMARK(pngRgbaLibpng)->Name("pngRgba/libpng");
BENCHMARK(tilesOpaque)->Name("tiles/opaque");
BENCHMARK(tilesKeyed)->Name("tiles/keyed");
BENCHMARK(tilesKeyedMirror)->Name("tiles/keyedMirror");
BENCHMARK(tilesKeyedRot90)->Name("tiles/keyedRot90");
BENCHMARK(tilesArgb4444)->Name("tiles/argb4444");

// The ratios of each pair run in the same process, and drawRGB's time per megapixel.
void printRatios(const kelvra::bench::RatioReporter& reporter) {
    // Each row holds the pair's name, the suffix of its baseline and the printed label: the first
    // looks up fillRect/kelvra and fillRect/memset.
    const char* pairs[][3] = {
        {"fillRect", "memset", "full-screen fillRect / memset of the same bytes"},
        {"drawImage", "memcpy", "full-screen opaque drawImage / memcpy of the same bytes"},
        {"drawRGBAlpha", "memcpy", "full-screen drawRGB with alpha / memcpy of its ints"},
        {"pngRgb", "libpng", "PNG decode, RGB to RGB565 / libpng to RGBA"},
        {"pngRgba", "libpng", "PNG decode, RGBA to ARGB4444 / libpng to RGBA"},
    };
    for (const auto& [what, baseline, label] : pairs)
        reporter.printRatio(label, std::string(what) + "/kelvra", std::string(what) + "/" + baseline);
    // The line is printed only for a positive time. A frame is 0.3072 megapixels, so 3.072 ms per
    // frame prints as 10.000.
    if (const double rgb = reporter.seconds("drawRGBAlpha/kelvra"); rgb > 0)
        std::printf("drawRGB with alpha: %.3f ms per megapixel\n", rgb * 1e3 / (double(kScreenPixels) / 1e6));
}

} // namespace

int main(int argc, char** argv) {
    // Both functions are passed, not called: the helper gets the ratio printer and the routine
    // that destroys the memory managers.
    return kelvra::bench::runOnVgaRuntime(argc, argv, printRatios, kelvra::destroyMemoryManagers);
}
