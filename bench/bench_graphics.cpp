// Throughput of the hot pixel paths: opaque fills, image copies by pixel type and transform, and PNG
// decoding (libpng plus the conversion to the runtime's pixel formats).
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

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

// Times drawing into one shared 480 x 640 image and decoding of PNG data generated in memory. The
// drawing benchmarks get their Graphics from screen() and their sources from tile() or makeTile(),
// while decodeBench encodes its own input ahead of its timed loop. Pixels are reported as items
// throughout, so the rates of different shapes and sizes compare directly. main selects the
// variant and creates the memory managers before the benchmarks run, because the first call to
// screen() or tile() creates runtime objects.
constexpr int32_t kScreenWidth = 480;
constexpr int32_t kScreenHeight = 640;

struct Screen {
    Image* image;
    Graphics* g;
};

// Made once: the benchmark functions run several times and nothing collects between them.
Screen& screen() {
    // The lambda runs on the first call, not at program start, so the image is created only after
    // main has set up the memory managers.
    static Screen s = [] {
        Image* image = Image::createImage(kScreenWidth, kScreenHeight);
        return Screen{image, Graphics::create(image)};
    }();
    return s;
}

// A tile of the given type with a pattern; every other pixel of a keyed tile is the colour key.
Image* makeTile(int32_t size, int32_t type) {
    Image* tile = Image::create(size, size, type, 0);
    kelvra::pixels::Surface s = tile->surface();
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            uint16_t value = static_cast<uint16_t>(x * 2113 + y * 37);
            // The parity of x + y makes a checkerboard: (0,0) keeps its pattern value and (1,0)
            // becomes the key. The copy therefore meets short runs instead of long ones it could
            // move in bulk.
            if (type == Image::kKeyed565 && ((x + y) & 1)) value = kelvra::pixels::kColourKey;
            // The column replaces the top four bits, the alpha: columns 0 and 16 are fully
            // transparent, 15 and 31 fully opaque, the rest in between.
            if (type == Image::kArgb4444) value = static_cast<uint16_t>((value & 0x0FFF) | ((x & 15) << 12));
            s.row(y)[x] = value;
        }
    return tile;
}

// Keeps one tile per type for the life of the process, so repeated runs draw the same image. The
// type is itself the index and must be 0, 1 or 2.
Image* tile(int32_t type) {
    static Image* tiles[3] = {};
    if (!tiles[type]) tiles[type] = makeTile(32, type);
    return tiles[type];
}

void BM_FillRect(benchmark::State& state) {
    Graphics* g = screen().g;
    g->setColor(0x336699);
    const auto size = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        for (int32_t y = 0; y + size <= kScreenHeight; y += size)
            for (int32_t x = 0; x + size <= kScreenWidth; x += size)
                g->fillRect(x, y, size, size);
        benchmark::ClobberMemory();
    }
    // Integer division counts whole squares, just as the loops do: size 32 gives 15 x 20 squares
    // and 307200 pixels, size 480 gives a single square and 230400.
    const int64_t perPass = int64_t(kScreenWidth / size) * size * (kScreenHeight / size) * size;
    state.SetItemsProcessed(state.iterations() * perPass);
}
BENCHMARK(BM_FillRect)->Arg(8)->Arg(32)->Arg(480);

// Tiles the whole screen with a 32 x 32 image: the per-tile cost the tile layers and sprites pay.
void drawTiles(benchmark::State& state, int32_t type, int32_t transform) {
    Graphics* g = screen().g;
    Image* source = tile(type);
    for (auto _ : state) {
        for (int32_t y = 0; y < kScreenHeight; y += 32)
            for (int32_t x = 0; x < kScreenWidth; x += 32)
                g->drawRegion(source, 0, 0, 32, 32, transform, x, y, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kScreenWidth) * kScreenHeight);
}

void BM_DrawImageOpaque(benchmark::State& state) {
    drawTiles(state, Image::kRgb565, Graphics::TRANS_NONE);
}
void BM_DrawImageKeyed(benchmark::State& state) {
    drawTiles(state, Image::kKeyed565, Graphics::TRANS_NONE);
}
void BM_DrawImageKeyedMirror(benchmark::State& state) {
    drawTiles(state, Image::kKeyed565, Graphics::TRANS_MIRROR);
}
void BM_DrawImageKeyedRot90(benchmark::State& state) {
    drawTiles(state, Image::kKeyed565, Graphics::TRANS_ROT90);
}
void BM_DrawImageAlpha(benchmark::State& state) {
    drawTiles(state, Image::kArgb4444, Graphics::TRANS_NONE);
}
BENCHMARK(BM_DrawImageOpaque);
BENCHMARK(BM_DrawImageKeyed);
BENCHMARK(BM_DrawImageKeyedMirror);
BENCHMARK(BM_DrawImageKeyedRot90);
BENCHMARK(BM_DrawImageAlpha);

// One screen-wide 480 x 480 image: a single large copy per frame.
void BM_DrawImageFullScreen(benchmark::State& state) {
    Graphics* g = screen().g;
    // Static, so it is built on the first run and outside the timed loop. It is only as high as
    // the screen is wide, which is why the item count below uses the width twice.
    static Image* picture = makeTile(kScreenWidth, Image::kRgb565);
    for (auto _ : state) {
        g->drawImage(picture, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kScreenWidth) * kScreenWidth);
}
BENCHMARK(BM_DrawImageFullScreen);

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Passed explicitly because libpng replaces a null flush callback with its stdio one, which would
// treat the vector as a FILE.
void flushNothing(png_structp) {}

bool writePng(std::vector<uint8_t>* out, int32_t size, int colourType, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in the libpng calls below jumps back here with a nonzero value. png and info are
    // set before this point and not changed until the jump, so they still hold valid values for
    // the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A picture-like image: smooth gradients with some detail, so the compressed size is realistic.
std::vector<uint8_t> makePng(int32_t size, int colourType) {
    const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    std::vector<uint8_t> samples(size_t(size) * size * channels);
    std::vector<png_bytep> rows;
    for (int32_t y = 0; y < size; ++y) {
        uint8_t* row = samples.data() + size_t(y) * size * channels;
        rows.push_back(row);
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* p = row + x * channels;
            p[0] = uint8_t(x + y);
            p[1] = uint8_t(x * 3 ^ y);
            p[2] = uint8_t((x * y) >> 4);
            // Bands of eight columns alternate: x = 8 to 15 is opaque, x = 16 to 23 climbs from 64
            // to 92, so both opaque and partial alpha occur.
            if (channels == 4) p[3] = uint8_t(((x >> 3) & 1) ? 255 : x * 4);
        }
    }
    std::vector<uint8_t> out;
    writePng(&out, size, colourType, rows.data());
    return out;
}

void decodeBench(benchmark::State& state, int colourType, int32_t pixelType) {
    constexpr int32_t kSize = 256;
    const std::vector<uint8_t> png = makePng(kSize, colourType);
    std::vector<uint16_t> pixels(size_t(kSize) * kSize);
    const kelvra::pixels::Surface target{pixels.data(), kSize, kSize, kSize};
    for (auto _ : state) {
        bool ok = kelvra::decodePngPixels(png.data(), png.size(), pixelType, target);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
    state.SetBytesProcessed(state.iterations() * int64_t(png.size()));
}

void BM_PngDecodeRgb(benchmark::State& state) {
    decodeBench(state, PNG_COLOR_TYPE_RGB, Image::kRgb565);
}
void BM_PngDecodeRgba(benchmark::State& state) {
    decodeBench(state, PNG_COLOR_TYPE_RGB_ALPHA, Image::kArgb4444);
}
BENCHMARK(BM_PngDecodeRgb);
BENCHMARK(BM_PngDecodeRgba);

} // namespace

int main(int argc, char** argv) {
    kelvra::selectVariant(kelvra::vgaVariant());
    kelvra::createMemoryManagers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs last, since the cached screen and tiles are runtime objects that the benchmarks use
    // until the end.
    kelvra::destroyMemoryManagers();
    return 0;
}
